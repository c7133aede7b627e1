"""Prints, as JSON, every cell's value of each workbook given as openpyxl reads it (the
values the file holds, formulas as their stored values), and the cells whose text carries a
carriage return, raw or escaped as _x000D_ (which openpyxl leaves as it stands):
[{"file": path, "cells": {"sheet!A1": v, ...}, "carriageReturns": ["sheet!A1", ...]}, ...]"""
import json
import sys


def plain(value):
    return value if value is None or isinstance(value, (int, float, str)) else str(value)


def cells(book):
    """The cells of an openpyxl workbook loaded with data_only, by "sheet!A1"."""
    found = {}
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    found[f"{sheet.title}!{cell.coordinate}"] = plain(cell.value)
    return found


def carriage_returns(*books):
    """The cells of openpyxl workbooks (one file read with and without data_only) whose
    shared, inline or formula text holds a carriage return, by "sheet!A1"."""
    found = set()
    for book in books:
        for sheet in book.worksheets:
            for row in sheet.iter_rows():
                for cell in row:
                    if isinstance(cell.value, str) and (
                        "\r" in cell.value or "_x000d_" in cell.value.lower()
                    ):
                        found.add(f"{sheet.title}!{cell.coordinate}")
    return sorted(found)


def main():
    # Not at the top: recalc.py takes this module before it needs openpyxl.
    import openpyxl

    books = []
    for path in sys.argv[1:]:
        values = openpyxl.load_workbook(path, data_only=True)
        books.append(
            {
                "file": path,
                "cells": cells(values),
                "carriageReturns": carriage_returns(values, openpyxl.load_workbook(path)),
            }
        )
    json.dump(books, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
