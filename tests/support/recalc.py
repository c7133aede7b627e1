"""Recalculates workbooks in LibreOffice (headless, on the profile given first, which
recalculates every formula on load) and prints, as JSON, one object per workbook given: every
formula cell of the original with its formula, the value the file holds and LibreOffice's
value, every cell's value as openpyxl reads the original and the cells whose text carries a
carriage return:
[{"file": path,
  "formulas": [{"sheet": name, "cell": "A1", "formula": "=...", "stored": v,
                "recalculated": v}, ...],
  "cells": {"sheet!A1": v, ...}, "carriageReturns": ["sheet!A1", ...]}, ...]"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from cells import carriage_returns, cells, plain


def recalculation(profile, paths, out):
    """LibreOffice, started: it writes each workbook recalculated into the folder out."""
    return subprocess.Popen(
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
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )


def report(path, formulas, stored, values):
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
    return {
        "file": path,
        "formulas": found,
        "cells": cells(stored),
        "carriageReturns": carriage_returns(stored, formulas),
    }


def main():
    profile, paths = sys.argv[1], sys.argv[2:]
    if len({pathlib.Path(path).name for path in paths}) != len(paths):
        sys.exit("recalc.py: workbooks need names of their own")
    with tempfile.TemporaryDirectory() as work:
        soffice = recalculation(profile, paths, work)
        # openpyxl is loaded and the originals read while LibreOffice works.
        import openpyxl

        originals = [
            (openpyxl.load_workbook(path), openpyxl.load_workbook(path, data_only=True))
            for path in paths
        ]
        try:
            if soffice.wait(timeout=600) != 0:
                sys.exit(f"recalc.py: LibreOffice ended with {soffice.returncode}")
        except subprocess.TimeoutExpired:
            soffice.kill()
            raise
        books = []
        for path, (formulas, stored) in zip(paths, originals):
            again = openpyxl.load_workbook(pathlib.Path(work, pathlib.Path(path).name), data_only=True)
            books.append(report(path, formulas, stored, again))
        json.dump(books, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
