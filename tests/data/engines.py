"""What the fixture scripts of this folder share: running the spreadsheet engines headless
(LibreOffice's soffice, Gnumeric's ssconvert), reading a formula cell's value as xlrd reads it, and
the tab-separated form of a value that the expected-value files use (tests/data/formulas/README.md).

Imported by tests/data/formulas/make_formulas.py and tests/data/producers/make_lo_opened.py,
make_chart_sheets.py and make_remedies.py; needs Debian's python3-xlrd.
"""
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET

import xlrd

import biff_records

ERROR_TEXTS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
               0x24: "#NUM!", 0x2A: "#N/A"}


class Office:
    """A headless LibreOffice with a profile of its own (so that a running office is not disturbed),
    under the C locale's numbers (en-US)."""

    def __init__(self, folder):
        self.profile = os.path.join(folder, "lo-profile")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")

    def convert(self, source, target, filter_name="xls:MS Excel 97"):
        """soffice --convert-to: opens source and saves it as target (its name and folder)."""
        out = tempfile.mkdtemp(dir=os.path.dirname(self.profile))
        subprocess.run(["soffice", "-env:UserInstallation=file://" + self.profile, "--headless",
                        "--convert-to", filter_name, "--outdir", out, source], check=True,
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = [f for f in os.listdir(out)]
        if len(made) != 1:
            raise RuntimeError("soffice made %r from %s" % (made, source))
        shutil.move(os.path.join(out, made[0]), target)
        os.rmdir(out)


def ssconvert(source, target, export="Gnumeric_Excel:excel_biff8", recalc=True):
    """Gnumeric's save of source as target (C locale)."""
    env = dict(os.environ, LC_ALL="C")
    subprocess.run(["ssconvert"] + (["--recalc"] if recalc else []) + ["--export-type=" + export,
                   source, target], check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def escape_text(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def cell_value(cell):
    """(kind, value) of an xlrd cell in the expected-value files' encoding."""
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return "number", repr(float(cell.value))
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return "text", escape_text(cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "boolean", "TRUE" if cell.value else "FALSE"
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return "error", ERROR_TEXTS.get(cell.value, "#%d" % cell.value)
    return "empty", ""


def a1(row, col):
    """0-based row and column to an A1 name."""
    name = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(ord("A") + rem) + name
    return "%s%d" % (name, row + 1)


def formula_values(path):
    """[(sheet, row, col, kind, value)] for every formula cell of the file, as xlrd reads its
    cached result, in sheet order, then row, then column."""
    book = xlrd.open_workbook(path, logfile=open(os.devnull, "w"))
    out = []
    for name, cells in biff_records.formula_cells(path).items():
        sheet = book.sheet_by_name(name)
        for row, col in sorted(cells):
            if row < sheet.nrows and col < sheet.ncols:
                kind, value = cell_value(sheet.cell(row, col))
            else:
                kind, value = "empty", ""
            out.append((name, row, col, kind, value))
    return out


def ods_formula_values(path):
    """{(sheet, row, col): (kind, value)} of the formula cells of a flat OpenDocument spreadsheet
    (.fods) that LibreOffice saved: a text from office:string-value, a formula cell without a value
    type as the empty text; numbers as LibreOffice wrote them (15 digits: not exact)."""
    ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
          "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
          "calcext": "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"}
    t = "{%s}" % ns["table"]
    o = "{%s}" % ns["office"]
    c = "{%s}" % ns["calcext"]
    out = {}
    root = ET.parse(path).getroot()
    for table in root.iter(t + "table"):
        name = table.get(t + "name")
        row = 0
        for tr in table.iter(t + "table-row"):
            rows = int(tr.get(t + "number-rows-repeated", "1"))
            col = 0
            for td in tr:
                if td.tag not in (t + "table-cell", t + "covered-table-cell"):
                    continue
                cols = int(td.get(t + "number-columns-repeated", "1"))
                if td.get(t + "formula") is not None:
                    kind = td.get(c + "value-type") or td.get(o + "value-type")
                    if kind is None:
                        value = ("text", "")
                    elif kind == "string":
                        value = ("text", escape_text(td.get(o + "string-value", "")))
                    elif kind == "error":
                        value = ("error", "")
                    elif kind == "boolean":
                        value = ("boolean", "TRUE" if td.get(o + "boolean-value") == "true" else "FALSE")
                    else:
                        value = ("number", td.get(o + "value"))
                    for r in range(rows):
                        for k in range(cols):
                            out[(name, row + r, col + k)] = value
                col += cols
            row += rows
    return out


def write_tsv(path, header, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(header) + "\n")
        for line in lines:
            f.write("\t".join(line) + "\n")
