#!/usr/bin/python3
"""The values Gnumeric computes for every formula cell of every workbook in tests/data, in this
folder, in sources/ and in remedies/ (gnumeric_values.tsv), to hold a computation of a workbook's own cells to:
Gnumeric's --recalc save of each file, read with xlrd. (tests/data/formulas has expected files of
its own.)

Run from anywhere:  /usr/bin/python3 tests/data/producers/make_gnumeric_values.py
(needs python3-xlrd and Gnumeric's ssconvert). The lines are those of
tests/data/formulas/README.md's format with the file's name first, its path under tests/data
(as XlrdDifferentialTest names the files: "lo_layout2.xls", "producers/jxl_layout2_formulas.xls"):

    file	sheet	cell	kind	value

in file order, then sheet, row and column; only the cells that hold a FORMULA record in the file.
A file that Gnumeric cannot open is listed at the end of the script's output and has no lines;
where xlrd cannot read Gnumeric's save (it misreads a text result continued in CONTINUE records
without the options byte, as Gnumeric writes them), the results are read from the FORMULA and
STRING records themselves (tests/data/biff_records.py, formula_results).
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import biff_records  # noqa: E402
import engines  # noqa: E402


def encode(kind, value):
    """A result of biff_records.formula_results in the expected files' encoding."""
    if kind == "number":
        return kind, repr(float(value))
    if kind == "text":
        return kind, engines.escape_text(value)
    if kind == "boolean":
        return kind, "TRUE" if value else "FALSE"
    return kind, value


def main():
    data = os.path.dirname(HERE)
    files = []
    for folder in ("", "producers/", "producers/sources/", "producers/remedies/"):
        files += sorted(folder + f for f in os.listdir(os.path.join(data, folder)) if f.endswith(".xls"))
    work = tempfile.mkdtemp(prefix="gnumeric-values-")
    lines, skipped, read_by_dump, counted = [], [], [], 0
    try:
        for name in files:
            path = os.path.join(data, name)
            try:
                cells = biff_records.formula_cells(path)
            except Exception as e:  # noqa: BLE001 (no compound document, or no BIFF5/8 stream)
                skipped.append((name, "no workbook stream the dump reads: %s" % e))
                continue
            if not any(cells.values()):
                continue
            target = os.path.join(work, "gnm.xls")
            try:
                engines.ssconvert(path, target)
            except Exception as e:  # noqa: BLE001 (Gnumeric refuses it: listed)
                skipped.append((name, "Gnumeric: " + str(e).splitlines()[0][:120]))
                continue
            sheet_values = {}
            try:
                values = {(s, r, c): (k, v) for s, r, c, k, v in engines.formula_values(target)}
                import xlrd
                book = xlrd.open_workbook(target, logfile=open(os.devnull, "w"), ragged_rows=True)
                for sheet in book.sheets():
                    for r in range(sheet.nrows):
                        for c in range(sheet.row_len(r)):
                            sheet_values[(sheet.name, r, c)] = engines.cell_value(sheet.cell(r, c))
            except Exception as e:  # noqa: BLE001 (xlrd misreads Gnumeric's continued STRING records)
                values = {key: encode(kind, value) for key, (kind, value) in biff_records.formula_results(target).items()}
                read_by_dump.append((name, str(e).splitlines()[0][:80]))
            order = list(cells)
            for sheet in order:
                for row, col in sorted(cells[sheet]):
                    kind, value = values.get((sheet, row, col), sheet_values.get((sheet, row, col), ("empty", "")))
                    lines.append([name, sheet, engines.a1(row, col), kind, value])
                    counted += 1
    finally:
        shutil.rmtree(work)
    engines.write_tsv(os.path.join(HERE, "gnumeric_values.tsv"), ["file", "sheet", "cell", "kind", "value"], lines)
    print("%d formula cells of %d files" % (counted, len({line[0] for line in lines})))
    for name, why in read_by_dump:
        print("read from the records, as xlrd refuses Gnumeric's save: %s (%s)" % (name, why))
    for name, why in skipped:
        print("no values: %s (%s)" % (name, why))


if __name__ == "__main__":
    main()
