#!/usr/bin/python3
"""A small dump of the BIFF records of .xls workbooks (Excel 97-2003 and 5.0/95), for the READMEs of
this folder: which records a producer wrote, not what the cells mean.

  biff_records.py sheets FILE...    each file's sheet list: one line per BOUNDSHEET record with the
                                    sheet's name, its sheet type byte (0x00 worksheet or dialog sheet,
                                    0x01 Excel 4.0 macro sheet, 0x02 chart sheet, 0x06 VB module), its
                                    hidden state (0 visible, 1 hidden, 2 very hidden) and the BOF that
                                    the record points at (its version and its substream type: 0x0010
                                    worksheet, 0x0020 chart, 0x0040 macro sheet, 0x0100 workspace)
  biff_records.py formulas FILE...  per file: FORMULA records and their cached results' kinds, the
                                    SHRFMLA, ARRAY and TABLE records, and the formulas whose tokens are
                                    one tExp (cells of a shared formula or an array)
  biff_records.py records FILE      every record of the workbook stream: offset, id, name, length

The workbook stream is taken from the compound document with xlrd's compdoc module (Debian's
python3-xlrd). Records are read little-endian: id (2 bytes), length (2 bytes), then the data.
The scripts that change a record in place write the stream back with write_stream_in_place
(python3-olefile).
"""
import struct
import sys

import xlrd.compdoc

NAMES = {
    0x0006: "FORMULA", 0x0406: "FORMULA(old)", 0x0206: "FORMULA(BIFF3)", 0x000A: "EOF",
    0x0809: "BOF", 0x0409: "BOF(BIFF4)", 0x0209: "BOF(BIFF3)", 0x0085: "BOUNDSHEET",
    0x00FC: "SST", 0x00FD: "LABELSST", 0x0204: "LABEL", 0x00D6: "RSTRING", 0x0203: "NUMBER",
    0x027E: "RK", 0x00BD: "MULRK", 0x0201: "BLANK", 0x00BE: "MULBLANK", 0x0205: "BOOLERR",
    0x0207: "STRING", 0x04BC: "SHRFMLA", 0x0221: "ARRAY", 0x0236: "TABLE", 0x003C: "CONTINUE",
    0x01C1: "RECALCID", 0x005C: "WRITEACCESS", 0x0042: "CODEPAGE", 0x0022: "DATEMODE",
    0x000D: "CALCMODE", 0x000C: "CALCCOUNT", 0x000F: "REFMODE", 0x0011: "ITERATION",
    0x0010: "DELTA", 0x005F: "SAVERECALC", 0x005E: "UNCALCED", 0x0017: "EXTERNSHEET",
    0x01AE: "SUPBOOK", 0x0018: "NAME", 0x0023: "EXTERNNAME", 0x0200: "DIMENSIONS",
    0x0208: "ROW", 0x00D7: "DBCELL", 0x020B: "INDEX", 0x003D: "WINDOW1", 0x023E: "WINDOW2",
    0x0031: "FONT", 0x041E: "FORMAT", 0x001E: "FORMAT(BIFF4)", 0x00E0: "XF", 0x0293: "STYLE",
    0x00FF: "EXTSST", 0x0092: "PALETTE", 0x1002: "CHART", 0x1003: "SERIES", 0x1033: "BEGIN",
    0x1034: "END", 0x0800: "HLINKTOOLTIP", 0x00EC: "MSODRAWING", 0x00EB: "MSODRAWINGGROUP",
    0x005D: "OBJ", 0x0013: "PASSWORD", 0x0012: "PROTECT", 0x0019: "WINDOWPROTECT",
    0x0160: "USESELFS", 0x013D: "TABID", 0x0040: "BACKUP", 0x008D: "HIDEOBJ",
    0x00E1: "INTERFACEHDR", 0x00E2: "INTERFACEEND",
    0x00C1: "MMS", 0x0161: "DSF", 0x009C: "FNGROUPCOUNT", 0x01B6: "TXO", 0x01BA: "CODENAME",
    0x0055: "DEFCOLWIDTH", 0x007D: "COLINFO", 0x0225: "DEFAULTROWHEIGHT", 0x0080: "GUTS",
    0x0081: "WSBOOL", 0x0014: "HEADER", 0x0015: "FOOTER", 0x0083: "HCENTER", 0x0084: "VCENTER",
    0x00A1: "SETUP", 0x001D: "SELECTION", 0x00E5: "MERGEDCELLS", 0x01B0: "CONDFMT",
    0x0099: "STANDARDWIDTH", 0x002A: "PRINTHEADERS", 0x002B: "PRINTGRIDLINES", 0x0082: "GRIDSET",
    0x0026: "LEFTMARGIN", 0x0027: "RIGHTMARGIN", 0x001B: "HORIZONTALPAGEBREAKS",
}
SHEET_TYPES = {0x00: "worksheet", 0x01: "macro sheet", 0x02: "chart", 0x06: "VB module"}
BOF_TYPES = {0x0005: "globals", 0x0006: "VB module", 0x0010: "worksheet", 0x0020: "chart",
             0x0040: "macro sheet", 0x0100: "workspace"}
RESULT_KINDS = {0: "text", 1: "boolean", 2: "error", 3: "empty text"}


def workbook_stream(path):
    """The Workbook (BIFF8) or Book (BIFF5) stream of a compound document."""
    with open(path, "rb") as f:
        data = f.read()
    doc = xlrd.compdoc.CompDoc(data, logfile=open("/dev/null", "w"))
    for name in ("Workbook", "Book"):
        stream = doc.get_named_stream(name)
        if stream:
            return stream
    raise ValueError("%s: no Workbook or Book stream" % path)


def write_stream_in_place(path, stream):
    """Overwrites the file's Workbook (BIFF8) or Book (BIFF5) stream with `stream`, of its length
    (python3-olefile writes a stream only at its size)."""
    import olefile
    ole = olefile.OleFileIO(path, write_mode=True)
    try:
        ole.write_stream("Workbook" if ole.exists("Workbook") else "Book", bytes(stream))
    finally:
        ole.close()


def records(stream):
    """(offset, id, data) for every record of the stream."""
    at = 0
    while at + 4 <= len(stream):
        rid, length = struct.unpack_from("<HH", stream, at)
        yield at, rid, stream[at + 4:at + 4 + length]
        at += 4 + length


def bof_version(stream):
    for _, rid, data in records(stream):
        if rid == 0x0809:
            return struct.unpack_from("<H", data, 0)[0]
    return None


def sheet_name(data, biff8):
    """The name field of a BOUNDSHEET record (from offset 6)."""
    count = data[6]
    if not biff8:
        return data[7:7 + count].decode("cp1252")
    if data[7] & 1:
        return data[8:8 + 2 * count].decode("utf-16-le")
    return data[8:8 + count].decode("latin-1")


def sheets(path):
    """[(name, type byte, hidden state, BOF version, BOF substream type)] of the file's BOUNDSHEETs."""
    stream = workbook_stream(path)
    biff8 = bof_version(stream) == 0x0600
    out = []
    for _, rid, data in records(stream):
        if rid != 0x0085:
            continue
        position, = struct.unpack_from("<I", data, 0)
        hidden, kind = data[4] & 0x03, data[5]
        bof = struct.unpack_from("<HHHH", stream, position) if position + 8 <= len(stream) else (0,) * 4
        is_bof = bof[0] == 0x0809
        out.append((sheet_name(data, biff8), kind, hidden, bof[2] if is_bof else None,
                    bof[3] if is_bof else None))
    return out


def sheet_records(path):
    """{sheet name: [(id, data)]}: the records of each BOUNDSHEET's substream, from its BOF to the
    EOF that closes it (nested BOFs, as of a chart, counted)."""
    stream = workbook_stream(path)
    out = {}
    for name, _, _, _, _ in sheets(path):
        out[name] = []
    positions = []
    biff8 = bof_version(stream) == 0x0600
    for _, rid, data in records(stream):
        if rid == 0x0085:
            positions.append((struct.unpack_from("<I", data, 0)[0], sheet_name(data, biff8)))
    for position, name in positions:
        depth = 0
        for _, rid, data in records(stream[position:]):
            out[name].append((rid, data))
            if rid == 0x0809:
                depth += 1
            elif rid == 0x000A:
                depth -= 1
                if depth == 0:
                    break
    return out


def formula_cells(path):
    """{sheet name: [(row, column)]} (0-based) of the cells that hold a FORMULA record."""
    return {name: [struct.unpack_from("<HH", data, 0) for rid, data in recs if rid in (0x0006, 0x0406)]
            for name, recs in sheet_records(path).items()}


ERROR_TEXTS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
               0x24: "#NUM!", 0x2A: "#N/A"}


def formula_results(path):
    """{(sheet, row, column): (kind, value)} of the cached results of a BIFF8 file's FORMULA records,
    read from the records themselves (for files xlrd cannot read): a number as a float, a text
    from the STRING record after it, continued in CONTINUE records with or without the options byte
    that the format puts first (Gnumeric writes none; the record's length tells which)."""
    out = {}
    for name, recs in sheet_records(path).items():
        pending = None
        for i, (rid, data) in enumerate(recs):
            if rid in (0x0006, 0x0406):
                row, col = struct.unpack_from("<HH", data, 0)
                result = data[6:14]
                if result[6:8] != b"\xff\xff":
                    out[(name, row, col)] = ("number", struct.unpack("<d", result)[0])
                elif result[0] == 1:
                    out[(name, row, col)] = ("boolean", bool(result[2]))
                elif result[0] == 2:
                    out[(name, row, col)] = ("error", ERROR_TEXTS.get(result[2], "#?"))
                elif result[0] == 3:
                    out[(name, row, col)] = ("text", "")
                else:
                    pending = (name, row, col)
            elif rid == 0x0207 and pending:
                count, wide = struct.unpack_from("<H", data, 0)[0], data[2] & 1
                chars, at = [], 3
                parts = [data[3:]]
                j = i + 1
                while j < len(recs) and recs[j][0] == 0x003C:
                    parts.append(recs[j][1])
                    j += 1
                text = ""
                for k, part in enumerate(parts):
                    if k:
                        left = count - len(text)
                        if len(part) in (left + 1, 2 * left + 1) and part[0] in (0, 1):
                            wide, part = part[0] & 1, part[1:]
                    take = min(count - len(text), len(part) // (2 if wide else 1))
                    text += part[:take * (2 if wide else 1)].decode("utf-16-le" if wide else "latin-1")
                out[pending] = ("text", text)
                pending = None
    return out


def formula_summary(path):
    """Counts of the file's formula records: FORMULA by result kind, SHRFMLA, ARRAY, TABLE and
    the FORMULA records whose tokens are one tExp."""
    stream = workbook_stream(path)
    biff8 = bof_version(stream) == 0x0600
    counts = {}

    def add(key):
        counts[key] = counts.get(key, 0) + 1

    for _, rid, data in records(stream):
        if rid in (0x0006, 0x0406):
            add("FORMULA")
            result = data[6:14]
            if result[6:8] == b"\xff\xff":
                add("FORMULA, result: %s" % RESULT_KINDS.get(result[0], "kind %d" % result[0]))
            else:
                add("FORMULA, result: number")
            tokens = data[22:]
            size, = struct.unpack_from("<H", data, 20)
            if size == 5 and tokens[0] == 0x01:
                add("FORMULA of one tExp")
        elif rid == 0x04BC:
            add("SHRFMLA")
        elif rid == 0x0221:
            add("ARRAY")
        elif rid == 0x0236:
            add("TABLE")
    return counts


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("sheets", "formulas", "records"):
        sys.exit(__doc__)
    command, files = sys.argv[1], sys.argv[2:]
    for path in files:
        if command == "sheets":
            print(path)
            for name, kind, hidden, version, bof_type in sheets(path):
                print("  %-12s type 0x%02X (%s)  hidden %d  BOF %s %s" % (
                    name, kind, SHEET_TYPES.get(kind, "?"), hidden,
                    "0x%04X" % version if version is not None else "-",
                    "0x%04X (%s)" % (bof_type, BOF_TYPES.get(bof_type, "?")) if bof_type is not None else "-"))
        elif command == "formulas":
            print(path)
            for key, count in sorted(formula_summary(path).items()):
                print("  %-34s %d" % (key, count))
        else:
            for at, rid, data in records(workbook_stream(path)):
                print("%8d  0x%04X  %-14s %d" % (at, rid, NAMES.get(rid, "?"), len(data)))


if __name__ == "__main__":
    main()
