#!/usr/bin/python3
"""Writes copies of two SheetJS workbooks of this folder with one LABEL record damaged by hand:
the character count of the text "Cnts" (layout 1's header, Excel 97-2003) or "Signal" (layout 2's,
Excel 5.0/95) raised past the end of its record, as a damaged file or a faulty writer leaves it.
A reader must refuse these files, not read the next record's bytes as characters.

Run from this folder after make_sheetjs.js:  /usr/bin/python3 damage_label.py
(needs Debian's python3-xlrd, whose compound-document reader finds the workbook stream)
"""
import os
import struct

from xlrd import compdoc

HERE = os.path.dirname(os.path.abspath(__file__))
LABEL = 0x0204


def damage(source, stream_name, text, target):
    data = bytearray(open(os.path.join(HERE, source), "rb").read())
    stream = compdoc.CompDoc(bytes(data)).get_named_stream(stream_name)
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        body = stream[at + 4:at + 4 + length]
        # BIFF8: row, column, format, count (2 bytes), flags, characters; BIFF5: no flags byte.
        if kind == LABEL and (text.encode("latin-1") in body[8:] or text.encode("utf-16-le") in body[8:]):
            record = stream[at:at + 4 + length]
            where = bytes(data).find(record)
            if where < 0 or bytes(data).find(record, where + 1) >= 0:
                raise SystemExit("%s: the LABEL record is not in one piece once in the file" % source)
            struct.pack_into("<H", data, where + 4 + 6, length + 40)
            open(os.path.join(HERE, target), "wb").write(bytes(data))
            return
        at += 4 + length
    raise SystemExit("%s: no LABEL record of %r" % (source, text))


def main():
    damage("sheetjs_layout1.xls", "Workbook", "Cnts", "damaged_label_biff8.xls")
    damage("sheetjs95_layout2.xls", "Book", "Signal", "damaged_label_biff5.xls")


if __name__ == "__main__":
    main()
