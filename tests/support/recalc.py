"""Recalculates workbooks in LibreOffice (headless, on the profile given first, which
recalculates every formula on load) and prints, as JSON, one object per workbook given: every
formula cell of the original with its formula, the value the file holds and LibreOffice's
value, and every cell's value as openpyxl reads the original:
[{"file": path,
  "formulas": [{"sheet": name, "cell": "A1", "formula": "=...", "stored": v,
                "recalculated": v}, ...],
  "cells": {"sheet!A1": v, ...}}, ...]"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

import openpyxl

from cells import cells, plain


def recalculated(profile, paths, work):
    out = pathlib.Path(work, "out")
    out.mkdir()
    subprocess.run(
        [
            shutil.which("soffice") or "/usr/bin/soffice",
            f"-env:UserInstallation={pathlib.Path(profile).as_uri()}",
            "--headless",
            "--norestore",
            "--convert-to",
            "xlsx:Calc MS Excel 2007 XML",
            "--outdir",
            str(out),
        ]
        + paths,
        check=True,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=600,
    )
    return [out / pathlib.Path(path).name for path in paths]


def report(path, again):
    formulas = openpyxl.load_workbook(path)
    stored = openpyxl.load_workbook(path, data_only=True)
    values = openpyxl.load_workbook(again, data_only=True)
    found = []
    for sheet in formulas.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.data_type != "f":
                    continue
                found.append(
                    {
                        "sheet": sheet.title,
                        "cell": cell.coordinate,
                        "formula": str(cell.value),
                        "stored": plain(stored[sheet.title][cell.coordinate].value),
                        "recalculated": plain(values[sheet.title][cell.coordinate].value),
                    }
                )
    return {"file": path, "formulas": found, "cells": cells(stored)}


def main():
    profile, paths = sys.argv[1], sys.argv[2:]
    if len({pathlib.Path(path).name for path in paths}) != len(paths):
        sys.exit("recalc.py: workbooks need names of their own")
    with tempfile.TemporaryDirectory() as work:
        again = recalculated(profile, paths, work)
        json.dump([report(p, a) for p, a in zip(paths, again)], sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
