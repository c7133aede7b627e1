"""Recalculates workbooks in LibreOffice (headless, a private profile that recalculates
every formula on load) and prints, as JSON, one object per workbook given: every formula cell
of the original with its formula, the value the file holds and LibreOffice's value, and
every cell's value as openpyxl reads the original:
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

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load">
<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load">
<prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def recalculated(paths, work):
    profile = pathlib.Path(work, "profile")
    (profile / "user").mkdir(parents=True)
    (profile / "user" / "registrymodifications.xcu").write_text(SETTINGS)
    out = pathlib.Path(work, "out")
    out.mkdir()
    subprocess.run(
        [
            shutil.which("soffice") or "/usr/bin/soffice",
            f"-env:UserInstallation={profile.as_uri()}",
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


def plain(value):
    return value if value is None or isinstance(value, (int, float, str)) else str(value)


def report(path, again):
    formulas = openpyxl.load_workbook(path)
    stored = openpyxl.load_workbook(path, data_only=True)
    values = openpyxl.load_workbook(again, data_only=True)
    found = []
    cells = {}
    for sheet in formulas.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                value = stored[sheet.title][cell.coordinate].value
                if value is not None:
                    cells[f"{sheet.title}!{cell.coordinate}"] = plain(value)
                if cell.data_type != "f":
                    continue
                found.append(
                    {
                        "sheet": sheet.title,
                        "cell": cell.coordinate,
                        "formula": str(cell.value),
                        "stored": plain(value),
                        "recalculated": plain(values[sheet.title][cell.coordinate].value),
                    }
                )
    return {"file": path, "formulas": found, "cells": cells}


def main():
    paths = sys.argv[1:]
    if len({pathlib.Path(path).name for path in paths}) != len(paths):
        sys.exit("recalc.py: workbooks need names of their own")
    with tempfile.TemporaryDirectory() as work:
        again = recalculated(paths, work)
        json.dump([report(p, a) for p, a in zip(paths, again)], sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
