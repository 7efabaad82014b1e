#!/usr/bin/python3
"""The cells of .xls workbooks as xlrd (Debian's python3-xlrd, an independent reader) reads them,
for the workbook reader's differential test (XlrdDifferentialTest.cpp); and the mutated copies of
workbooks that the test reads with both.

  xlrd_cells.py FILE...              the cells of each file
  xlrd_cells.py --mutate DIR FILE... writes the mutated copies of each file into DIR and prints
                                     their names, one a line

The cells, one line each (rows and columns 1-based, texts as the hex of their UTF-8 bytes):

  FILE <path>                 then either REFUSED <why> or the sheets:
  SHEET <hex name>            a worksheet; its cells follow
  N <row> <column> <number>   a number (repr: read back exactly)
  D <row> <column> <number> <text>
                              a number in a date format, and its date as ISO text (2004-01-05,
                              2004-01-05 09:30:00, or 09:30:00 below one day; - when xlrd has none)
  T <row> <column> <hex>      a text
  B <row> <column> <0 or 1>   a boolean
  X <row> <column> <text>     an error value (#DIV/0!)
  END

The mutated copies, a fixed set for each compound document: the file cut to half its length;
the workbook stream cut at its middle record (its directory entry's size lowered); and the length
of the first record of each of these kinds made wrong, by its low byte flipped (XOR 0xFF): the
sheet list (BOUNDSHEET), the shared texts (SST), a text cell (LABEL, LABELSST, RSTRING), a number
cell (NUMBER, RK, MULRK) and a formula (FORMULA); and the first cell record's length one more.
"""
import os
import struct
import sys

import xlrd

SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
END_OF_CHAIN = 0xFFFFFFFA  # this and above end a chain or mark a free or table sector


def hexed(text):
    return text.encode("utf-8").hex() or "-"


def date_text(value, datemode):
    try:
        y, mo, d, h, mi, s = xlrd.xldate_as_tuple(value, datemode)
    except Exception:
        return "-"
    if value < 1:
        return "%02d:%02d:%02d" % (h, mi, s)
    if value == int(value):
        return "%04d-%02d-%02d" % (y, mo, d)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (y, mo, d, h, mi, s)


def dump(path, out):
    out.append("FILE " + path)
    try:
        with open(os.devnull, "w") as quiet:
            # Rows as long as their last cell: a sheet that declares the whole grid is not padded.
            book = xlrd.open_workbook(path, logfile=quiet, formatting_info=False, ragged_rows=True)
        lines = []
        for sheet in book.sheets():
            lines.append("SHEET " + hexed(sheet.name))
            for r in range(sheet.nrows):
                for c in range(sheet.row_len(r)):
                    cell = sheet.cell(r, c)
                    where = "%d %d" % (r + 1, c + 1)
                    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        continue
                    if cell.ctype == xlrd.XL_CELL_NUMBER:
                        lines.append("N %s %r" % (where, float(cell.value)))
                    elif cell.ctype == xlrd.XL_CELL_DATE:
                        lines.append("D %s %r %s" % (where, float(cell.value),
                                                     date_text(cell.value, book.datemode)))
                    elif cell.ctype == xlrd.XL_CELL_TEXT:
                        lines.append("T %s %s" % (where, hexed(cell.value)))
                    elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                        lines.append("B %s %d" % (where, 1 if cell.value else 0))
                    elif cell.ctype == xlrd.XL_CELL_ERROR:
                        lines.append("X %s %s" % (where, xlrd.error_text_from_code.get(cell.value, "?")))
        out.extend(lines)
    except Exception as e:  # every way xlrd refuses a file
        out.append("REFUSED %s: %s" % (type(e).__name__, str(e).replace("\n", " ")[:200]))
    out.append("END")


class Compound:
    """The parts of a compound document that the mutations need: where each byte of a stream
    lies in the file, and where its directory entry's size is."""

    def __init__(self, data):
        self.data = data
        u16 = lambda at: struct.unpack_from("<H", data, at)[0]
        u32 = lambda at: struct.unpack_from("<I", data, at)[0]
        self.sector = 1 << u16(30)
        self.mini = 1 << u16(32)
        self.cutoff = u32(56)
        fat_sectors = [u32(76 + 4 * i) for i in range(109)]
        difat, seen = u32(68), 0
        while difat < END_OF_CHAIN and seen < 1000:
            at = self.offset(difat)
            count = self.sector // 4 - 1
            fat_sectors += [u32(at + 4 * i) for i in range(count)]
            difat = u32(at + 4 * count)
            seen += 1
        self.fat = []
        for s in fat_sectors:
            if s < END_OF_CHAIN and self.offset(s) + self.sector <= len(data):
                self.fat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(s))
        self.minifat = []
        for s in self.chain(u32(60)):
            self.minifat += struct.unpack_from("<%dI" % (self.sector // 4), data, self.offset(s))
        self.entries = []  # (name, type, start, size, offset of the entry)
        for s in self.chain(u32(48)):
            for i in range(self.sector // 128):
                at = self.offset(s) + 128 * i
                length = u16(at + 64)
                name = data[at:at + max(0, length - 2)].decode("utf-16-le", "replace")
                self.entries.append((name, data[at + 66], u32(at + 116), u32(at + 120), at))

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start < END_OF_CHAIN and start < len(table) and len(sectors) <= len(table):
            sectors.append(start)
            start = table[start]
        return sectors

    def stream(self, names):
        """The bytes of the stream of the first of the names that the directory holds, the file
        offset of each, and its entry's offset."""
        found = [e for n in names for e in self.entries if e[1] == 2 and e[0].lower() == n]
        if not found:
            return None
        name, kind, start, size, at = found[0]
        if size < self.cutoff:
            root = self.entries[0]
            root_sectors = self.chain(root[2])
            where = []
            for m in self.chain(start, self.minifat):
                base = m * self.mini
                for i in range(self.mini):
                    s = (base + i) // self.sector
                    if s < len(root_sectors):
                        where.append(self.offset(root_sectors[s]) + (base + i) % self.sector)
        else:
            where = []
            for s in self.chain(start):
                where += range(self.offset(s), self.offset(s) + self.sector)
        where = [w for w in where[:size] if w < len(self.data)]
        return bytes(self.data[w] for w in where), where, at


TEXT_CELLS = (0x0204, 0x00FD, 0x00D6)
NUMBER_CELLS = (0x0203, 0x027E, 0x00BD)
CELLS = TEXT_CELLS + NUMBER_CELLS + (0x0006, 0x0205, 0x0201, 0x00BE)
KINDS = (("boundsheet", (0x0085,)), ("sst", (0x00FC,)), ("text", TEXT_CELLS), ("number", NUMBER_CELLS),
         ("formula", (0x0006,)))


def mutations(data):
    """(name, bytes) of each mutated copy of a compound document's bytes."""
    copies = [("cut-half", data[:len(data) // 2])]
    try:
        found = Compound(data).stream(("workbook", "book"))
    except Exception:
        found = None
    if not found:
        return copies
    stream, where, entry = found
    records, at = [], 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        records.append((kind, at))
        at += 4 + length
    if len(records) > 2:
        cut = bytearray(data)
        struct.pack_into("<I", cut, entry + 120, records[len(records) // 2][1])
        copies.append(("cut-stream", bytes(cut)))
    for name, kinds in KINDS:
        for kind, at in records:
            if kind in kinds and at + 2 < len(where):
                flipped = bytearray(data)
                flipped[where[at + 2]] ^= 0xFF
                copies.append(("flip-" + name, bytes(flipped)))
                break
    for kind, at in records:
        if kind in CELLS and at + 3 < len(where):
            grown = bytearray(data)
            length = (stream[at + 2] | stream[at + 3] << 8) + 1
            grown[where[at + 2]], grown[where[at + 3]] = length & 0xFF, (length >> 8) & 0xFF
            copies.append(("grow-cell", bytes(grown)))
            break
    return copies


def main():
    args = sys.argv[1:]
    out = []
    if args[:1] == ["--mutate"]:
        folder = args[1]
        for path in args[2:]:
            data = open(path, "rb").read()
            if data[:8] != SIGNATURE:
                continue
            base = os.path.splitext(os.path.basename(path))[0]
            for name, copy in mutations(data):
                target = os.path.join(folder, "%s.%s.xls" % (base, name))
                with open(target, "wb") as f:
                    f.write(copy)
                out.append(target)
    else:
        for path in args:
            dump(path, out)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
