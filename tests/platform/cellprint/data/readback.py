"""Reads a workbook back with openpyxl and prints what the export test checks, as JSON."""
import json
import re
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

path = sys.argv[1]
book = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
NS = {
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
}
archive = zipfile.ZipFile(path)


def rels(name):
    folder, base = name.rsplit("/", 1)
    try:
        root = ET.fromstring(archive.read(f"{folder}/_rels/{base}.rels"))
    except KeyError:
        return {}
    result = {}
    for rel in root.findall("rel:Relationship", NS):
        target = rel.get("Target")
        if target.startswith("/"):
            target = target[1:]
        else:
            parts = folder.split("/") + target.split("/")
            stack = []
            for part in parts:
                if part == "..":
                    stack.pop()
                else:
                    stack.append(part)
            target = "/".join(stack)
        result[rel.get("Id")] = target
    return result


def png_info(data):
    width, height = struct.unpack(">II", data[16:24])
    dpi = 96.0
    at = data.find(b"pHYs")
    if at > 0:
        x, _, unit = struct.unpack(">IIB", data[at + 4 : at + 13])
        if unit == 1:
            dpi = x * 0.0254
    return width, height, dpi


def pictures(index):
    sheet_part = f"xl/worksheets/sheet{index + 1}.xml"
    found = []
    for target in rels(sheet_part).values():
        if "drawings/" not in target:
            continue
        images = rels(target)
        root = ET.fromstring(archive.read(target))
        for anchor in root.findall("xdr:twoCellAnchor", NS):
            def corner(tag):
                node = anchor.find(f"xdr:{tag}", NS)
                return [int(node.find(f"xdr:{k}", NS).text) for k in ("col", "colOff", "row", "rowOff")]
            ext = anchor.find(".//a:xfrm/a:ext", NS)
            blip = anchor.find(".//a:blip", NS)
            media = images[blip.get(f"{{{NS['r']}}}embed")]
            width, height, dpi = png_info(archive.read(media))
            found.append({
                "from": corner("from"), "to": corner("to"),
                "cx": int(ext.get("cx")), "cy": int(ext.get("cy")),
                "png": [width, height], "dpi": dpi,
            })
    return found


out = []
for index, ws in enumerate(book.worksheets):
    cached = values.worksheets[index]
    cells = {}
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            cells[cell.coordinate] = {
                "value": cell.value,
                "type": cell.data_type,
                "format": cell.number_format,
                "cached": cached[cell.coordinate].value,
            }
            if not isinstance(cells[cell.coordinate]["value"], (int, float, str)):
                cells[cell.coordinate]["value"] = str(cell.value)
    fonts = {
        cell.coordinate: {
            "size": cell.font.sz,
            "shrink": bool(cell.alignment.shrink_to_fit),
            "wrap": bool(cell.alignment.wrap_text),
        }
        for row in ws.iter_rows()
        for cell in row
        if cell.value is not None
    }
    diagonals = {}
    for row in ws.iter_rows():
        for cell in row:
            border = cell.border
            if border.diagonal is not None and border.diagonal.style:
                diagonals[cell.coordinate] = [border.diagonal.style, bool(border.diagonalUp), bool(border.diagonalDown)]
    setup = ws.page_setup
    out.append({
        "title": ws.title,
        "cells": cells,
        "validations": [[dv.type, dv.formula1, str(dv.sqref)] for dv in ws.data_validations.dataValidation],
        "printGridLines": bool(ws.print_options.gridLines),
        "showGridLines": ws.sheet_view.showGridLines is not False,
        "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
        "fitToWidth": setup.fitToWidth,
        "fitToHeight": setup.fitToHeight,
        "scale": setup.scale,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "diagonals": diagonals,
        "fonts": fonts,
        "rowHeights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
        "pictures": pictures(index),
    })
json.dump(out, sys.stdout, ensure_ascii=False, default=str)
