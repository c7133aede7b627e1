"""Prints, as JSON, every cell's value of each workbook given as openpyxl reads it (the
values the file holds, formulas as their stored values):
[{"file": path, "cells": {"sheet!A1": v, ...}}, ...]"""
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


def main():
    # Not at the top: recalc.py takes this module before it needs openpyxl.
    import openpyxl

    books = [
        {"file": path, "cells": cells(openpyxl.load_workbook(path, data_only=True))}
        for path in sys.argv[1:]
    ]
    json.dump(books, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
