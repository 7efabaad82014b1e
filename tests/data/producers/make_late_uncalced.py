#!/usr/bin/python3
"""A report whose Trades worksheet says only after its first cell that its results were saved
before a recalculation (an UNCALCED record, which the format puts right after the worksheet's BOF),
with one of its results stale; and the remedies a refusal of it could name carried out on it
(README-late-uncalced.md):

  gnm_layout2_late_uncalced.xls  Gnumeric's save of a layout-2 report with the symbol CLZ (the text
                                 "@CLZ05") and the trades F3 =G3-H3, F5 =G5-H5, F7 =G7-H7 (125,
                                 -62.5, 865, computed and stored by Gnumeric), changed in place (the
                                 workbook stream keeps its length): the BLANK record of the empty,
                                 formatted F2 made an UNCALCED record (id 0x005E, 6 bytes of zeros:
                                 the BLANK's length), and G3, F3's gross result, 131.5 made 141.5 with
                                 F3's stored result left at 125. The sheet shows 135, -62.5, 865.

The outputs of the two remedies that work on every refused report (make_remedies.py, KEPT) are kept
as remedies/remedy_<remedy>_gnm_layout2_late_uncalced.xls; the other remedies are measured and
printed only.

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_late_uncalced.py
(needs python3-xlwt, python3-xlrd, python3-olefile, python3-uno, Gnumeric's ssconvert and
LibreOffice Calc 7.4; about ten seconds). It prints the Trades sheet's records up to the UNCALCED,
what the import's rules (tests/data/engines.py, from the cells as xlrd reads them) read from the
report's stored results, from the sheet (Gnumeric's computation) and from every remedy's output,
and fails unless both kept remedies work on it (make_remedies.judge).
"""
import os
import struct
import sys

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import biff_records  # noqa: E402
import engines  # noqa: E402
import make_lo_opened  # noqa: E402
import make_remedies  # noqa: E402

REPORT = "gnm_layout2_late_uncalced.xls"
BOUNDSHEET, BOF, EOF, BLANK, NUMBER, UNCALCED = 0x0085, 0x0809, 0x000A, 0x0201, 0x0203, 0x005E
CELLS = (0x0006, 0x00FD, 0x0203, 0x027E, 0x00BD, 0x0201, 0x00BE, 0x0204, 0x00D6, 0x0205)
BLANK_AT = (1, 5)  # F2, 0-based: the entry row's empty result cell, formatted
GROSS_AT = (2, 6)  # G3: the first trade's gross result
STALE_GROSS = 141.5


def source(path):
    """xlwt's report: the results formulas (saved without results), F2 empty with the results' format."""
    wb = xlwt.Workbook()
    make_lo_opened.settings(wb, e10="@CLZ05")
    result_format = xlwt.easyxf(num_format_str="0.00")
    make_lo_opened.layout2(wb, lambda r, i: "=G%d-H%d" % (r, r),
                           rows=lambda ws: ws.write(BLANK_AT[0], BLANK_AT[1], None, result_format))
    wb.save(path)


def trades_records(stream):
    """(offset, id, data) of the Trades worksheet's records, from its BOF to its EOF."""
    position = next(struct.unpack_from("<I", data, 0)[0] for _, rid, data in biff_records.records(stream)
                    if rid == BOUNDSHEET and biff_records.sheet_name(data, True) == "Trades")
    for at, rid, data in biff_records.records(stream):
        if at >= position:
            yield at, rid, data
            if rid == EOF:
                return


def make_late_uncalced(path):
    """In place: the BLANK at BLANK_AT an UNCALCED record of the same length, the NUMBER at GROSS_AT
    STALE_GROSS. Returns the Trades records up to the UNCALCED, for the printout."""
    stream = bytearray(biff_records.workbook_stream(path))
    cells_before = []
    done = set()
    for at, rid, data in list(trades_records(bytes(stream))):
        place = struct.unpack_from("<HH", data, 0) if rid in CELLS else None
        if rid == BLANK and place == BLANK_AT:
            assert cells_before, "the BLANK is the worksheet's first cell"
            struct.pack_into("<HH", stream, at, UNCALCED, len(data))
            stream[at + 4:at + 4 + len(data)] = bytes(len(data))
            done.add("uncalced")
        elif rid == NUMBER and place == GROSS_AT:
            struct.pack_into("<d", stream, at + 4 + 6, STALE_GROSS)
            done.add("gross")
        elif place and "uncalced" not in done:
            cells_before.append("%s %s" % (biff_records.NAMES[rid], engines.a1(*place)))
    assert done == {"uncalced", "gross"}, done
    biff_records.write_stream_in_place(path, stream)
    return cells_before


def main():
    report = os.path.join(HERE, REPORT)
    with make_remedies.calc_session("late-uncalced-") as (work, calc):
        source(os.path.join(work, "source.xls"))
        engines.ssconvert(os.path.join(work, "source.xls"), report)
        before = make_late_uncalced(report)
        print("%s: the Trades worksheet's cells before its UNCALCED record: %s" % (REPORT, ", ".join(before)))
        stored = engines.report_reading(report, False)
        print("  %-34s %s" % ("the stored results (xlrd):", make_remedies.describe(stored)))
        failed = make_remedies.carry_out_kept(calc, report, False, work)
        # The other remedies, measured only.
        sheet = os.path.join(work, "sheet_" + REPORT)
        office = engines.Office(work)
        for remedy in make_remedies.REMEDIES:
            if remedy in make_remedies.KEPT:
                continue
            output = os.path.join(work, "remedy_%s_%s" % (remedy, REPORT))
            make_remedies.carry_out(remedy, report, output, calc, office, work)
            _, _, wrong, reading, works = make_remedies.judge(report, False, sheet, output)
            print("  %-34s %s  %s" % (remedy + ":", make_remedies.describe(reading),
                                      "works" if works else "fails: " + "; ".join(wrong[:3])))
    if failed:
        sys.exit("the kept remedies failed: " + ", ".join(failed))

if __name__ == "__main__":
    main()
