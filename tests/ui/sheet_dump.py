#!/usr/bin/env python3
"""Reads a spreadsheet the way a user's program would and prints what it holds as JSON.

xlsx FILE: {"sheet", "merged": ["A1:A2", ...], "frozen", "rows": [{"outline", "cells":
[[kind, text, number format], ...]}]} where kind is "n" (number), "d" (date), "s" (text) or
"" (empty) and text is the number to 15 significant digits (as Excel reads it), the date's
ISO text or the text.
csv FILE: {"bom": bool, "rows": [[field, ...], ...]} read as a spreadsheet in Russian reads
it (";" between values).
"""
import csv
import datetime
import json
import sys


def cell(c):
    v = c.value
    if v is None:
        return ["", "", c.number_format]
    if isinstance(v, bool):
        return ["b", str(v), c.number_format]
    if isinstance(v, (int, float)):
        # Read as Excel reads a number: to 15 significant digits.
        return ["n", format(v, ".15g") if isinstance(v, float) else str(v), c.number_format]
    if isinstance(v, (datetime.datetime, datetime.date)):
        return ["d", v.isoformat(), c.number_format]
    return ["s", str(v), c.number_format]


def xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    rows = []
    for r in range(1, ws.max_row + 1):
        dim = ws.row_dimensions[r]
        rows.append({"outline": dim.outline_level or 0,
                     "cells": [cell(ws.cell(row=r, column=c))
                               for c in range(1, ws.max_column + 1)]})
    return {"sheet": ws.title, "merged": sorted(str(m) for m in ws.merged_cells.ranges),
            "frozen": ws.freeze_panes or "", "rows": rows}


def text(path):
    with open(path, "rb") as f:
        bom = f.read(3) == b"\xef\xbb\xbf"
    with open(path, encoding="utf-8-sig", newline="") as f:
        return {"bom": bom, "rows": list(csv.reader(f, delimiter=";"))}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    json.dump(xlsx(path) if kind == "xlsx" else text(path), sys.stdout, ensure_ascii=False)
