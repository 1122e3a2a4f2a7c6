#!/usr/bin/python3
"""Writes the seed workbooks of the .xlsx fuzz targets into fuzz/seeds/xlsx_workbook/ and
fuzz/seeds/xlsx_archive/: small workbooks of each shape the reader knows, and damaged archives.
Run again after changing it; the output is the same on every run."""

import io
import os
import re
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def archive(entries, central=True, prefix=b"", descriptor=False):
    """entries: (name, content, method) or (name, content, method, stored bytes, declared size)."""
    out = bytearray(prefix)
    cd = bytearray()
    for e in entries:
        name, content, method = e[0].encode(), e[1], e[2]
        data = e[3] if len(e) > 3 and e[3] is not None else (deflate(content) if method == 8 else content)
        size = e[4] if len(e) > 4 else len(content)
        crc = zlib.crc32(content)
        offset = len(out) - len(prefix)
        flags = 8 if descriptor else 0
        local = (0, 0, 0) if descriptor else (crc, len(data), size)
        out += struct.pack("<4sHHHI3I2H", b"PK\x03\x04", 20, flags, method, 0, *local, len(name), 0)
        out += name + data
        if descriptor:
            out += struct.pack("<4s3I", b"PK\x07\x08", crc, len(data), size)
        cd += struct.pack("<4s4HI3I5H2I", b"PK\x01\x02", 20, 20, flags, method, 0, crc, len(data), size,
                          len(name), 0, 0, 0, 0, 0, offset)
        cd += name
    if central:
        start = len(out) - len(prefix)
        out += cd + struct.pack("<4s4H2IH", b"PK\x05\x06", 0, 0, len(entries), len(entries), len(cd), start, 0)
    return bytes(out)


def workbook(targets):
    sheets = "".join(f'<sheet name="Tab{i + 1}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i in range(len(targets)))
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{RELS}/worksheet" Target="{t}"/>'
                   for i, t in enumerate(targets))
    return [
        ("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets>{sheets}</sheets></workbook>'.encode(), 8),
        ("xl/_rels/workbook.xml.rels",
         f'<Relationships xmlns="{PKG}"><Relationship Id="rId9" Type="styles" Target="styles.xml"/>{rels}'
         "</Relationships>".encode(), 8),
    ]


def sheet(rows):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}">'
            f'<dimension ref="A1"/><sheetData>{rows}</sheetData></worksheet>').encode()


SST = (f'<sst xmlns="{MAIN}" count="3"><si><t>شاي &amp; بن</t></si><si><r><t xml:space="preserve">a </t></r>'
       '<r><t>b_x000D_</t></r></si><si><t/></si></sst>').encode()
ROWS = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12.5</v></c><c r="C1" t="b"><v>1</v></c>'
        '<c r="AA1" t="str"><v>&lt;x&gt;&#1588;</v></c></row>'
        '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"/><c r="C2" t="inlineStr"><is><t>in</t></is></c>'
        '<c r="D2"><f>B1*2</f><v>-2E3</v></c></row><row r="3"/>')


def openpyxl_workbook():
    import datetime
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["الاسم", "السعر", None, "00123"])
    ws.append(["شاي", 12.5, True, 7])
    buffer = io.BytesIO()
    wb.save(buffer)
    # The same parts again at a fixed time, so that the seed does not change between runs.
    src = zipfile.ZipFile(buffer)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename == "docProps/core.xml":
                data = re.sub(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", b"2026-01-01T00:00:00Z", data)
            z.writestr(zipfile.ZipInfo(info.filename, datetime.datetime(2026, 1, 1).timetuple()[:6]), data,
                       zipfile.ZIP_DEFLATED)
    return out.getvalue()


def seeds():
    strings = ("xl/sharedStrings.xml", SST, 8)
    sheet1 = ("xl/worksheets/sheet1.xml", sheet(ROWS), 8)
    plain = workbook(["worksheets/sheet1.xml"]) + [strings, sheet1]
    stored = [(n, c, 0) for n, c, _ in plain]
    good = {
        "deflated.xlsx": archive(plain),
        "stored.xlsx": archive(stored),
        "descriptors.xlsx": archive(plain, descriptor=True),
        "prefixed.xlsx": archive(plain, prefix=b"MZ\x00\x00stub", descriptor=True),
        "two_tabs.xlsx": archive(workbook(["/xl/worksheets/sheet2.xml", "../xl/./worksheets/sheet1.xml"])
                                 + [(n, c, 0) for n, c, _ in [strings, sheet1]]
                                 + [("xl/worksheets/sheet2.xml", sheet('<row><c r="B1"><v>2</v></c></row>'), 0)]),
        "repeated_name.xlsx": archive(stored + [("xl/worksheets/sheet1.xml", sheet('<row><c r="A1"><v>9</v></c></row>'), 0)]),
        "no_workbook.xlsx": archive([(n, c, 0) for n, c, _ in [strings, sheet1]]),
        "openpyxl.xlsx": openpyxl_workbook(),
    }
    whole = good["deflated.xlsx"]
    damaged = {
        "damaged_truncated.xlsx": whole[: len(whole) * 2 // 3],
        "damaged_deflate.xlsx": archive(workbook(["worksheets/sheet1.xml"])
                                        + [("xl/worksheets/sheet1.xml", sheet(ROWS), 8, b"\xff\xfe" + deflate(sheet(ROWS))[2:])]),
        "damaged_method.xlsx": archive([(n, c, 12) for n, c, _ in plain]),
        "damaged_declared_size.xlsx": archive([("xl/worksheets/sheet1.xml", sheet(ROWS), 8, None, 0x7FFFFFFF)]),
        "damaged_no_central.xlsx": archive(plain, central=False, descriptor=True),
        "damaged_central_only.xlsx": whole[whole.rfind(b"PK\x01\x02") :],
        "damaged_column.xlsx": archive([("xl/worksheets/sheet1.xml", sheet('<row><c r="XFE1"><v>1</v></c></row>'), 0)]),
        "damaged_tags.xlsx": archive([("xl/worksheets/sheet1.xml",
                                       b'<sheetData><row><c r="A1" t="s"><v>1<c r="B"><is><t>x</row><row>&#x;&#99999999;_x12'
                                       b'</sheetData>', 0), ("xl/sharedStrings.xml", b"<sst><si><t>x</si><si>", 0)]),
    }
    return {**good, **damaged}


def main():
    for target in ("xlsx_workbook", "xlsx_archive"):
        folder = os.path.join(HERE, "seeds", target)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        for name, data in seeds().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
