#!/usr/bin/env python3
"""Reads a workbook back as a spreadsheet would, with nothing but the standard library, and
prints it as JSON: the document title and, for each sheet, its name, the number of frozen rows
and the rows of cells, each {"t": "s" text | "n" number, "v": value, "fmt": its number format}.

read_xlsx.py FILE
"""

import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "dc": "http://purl.org/dc/elements/1.1/",
}
# The built-in number formats a reader must know without styles.xml naming them.
BUILTIN = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%", 10: "0.00%", 14: "mm-dd-yy"}


def column_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    index = 0
    for c in letters:
        index = index * 26 + ord(c) - ord("A") + 1
    return index - 1


def main(path):
    book = zipfile.ZipFile(path)
    strings = []
    if "xl/sharedStrings.xml" in book.namelist():
        for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(book.read("xl/styles.xml"))
    custom = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.iterfind("m:numFmts/m:numFmt", NS)}
    formats = [int(xf.get("numFmtId", 0)) for xf in styles.iterfind("m:cellXfs/m:xf", NS)]

    rels = {r.get("Id"): r.get("Target") for r in ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))}
    sheets = []
    for sheet in ET.fromstring(book.read("xl/workbook.xml")).iterfind("m:sheets/m:sheet", NS):
        target = rels[sheet.get("{%s}id" % NS["r"])].lstrip("/")
        root = ET.fromstring(book.read(target if target.startswith("xl/") else "xl/" + target))
        pane = root.find("m:sheetViews/m:sheetView/m:pane", NS)
        frozen = int(float(pane.get("ySplit", 0))) if pane is not None and pane.get("state") == "frozen" else 0
        rows = []
        for row in root.iterfind("m:sheetData/m:row", NS):
            cells = []
            for c in row.iterfind("m:c", NS):
                col = column_index(c.get("r"))
                cells.extend([None] * (col - len(cells)))
                v = c.find("m:v", NS)
                fmt_id = formats[int(c.get("s", 0))]
                fmt = custom.get(fmt_id, BUILTIN.get(fmt_id, str(fmt_id)))
                if v is None:
                    cells.append(None)
                elif c.get("t") == "s":
                    cells.append({"t": "s", "v": strings[int(v.text)], "fmt": fmt})
                elif c.get("t") in ("str", "inlineStr"):
                    cells.append({"t": "s", "v": v.text or "", "fmt": fmt})
                else:
                    cells.append({"t": "n", "v": float(v.text), "fmt": fmt})
            rows.append(cells)
        sheets.append({"name": sheet.get("name"), "frozen": frozen, "rows": rows})
    title = ""
    if "docProps/core.xml" in book.namelist():
        node = ET.fromstring(book.read("docProps/core.xml")).find("dc:title", NS)
        title = node.text if node is not None else ""
    json.dump({"title": title, "sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
