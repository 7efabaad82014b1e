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
import zipfile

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


ODS_CONTENT = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
               ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
               ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
               ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">'
               '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
               '</office:document-content>\n')
ODS_MANIFEST = ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"'
                ' manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/"'
                ' manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>\n')


def write_ods(path, tables):
    """An OpenDocument spreadsheet of the given <table:table> elements (their XML, in order): the
    mimetype first and stored, a manifest, the content; no styles, no stored results."""
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", ODS_MANIFEST, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", ODS_CONTENT % "".join(tables), compress_type=zipfile.ZIP_DEFLATED)


def write_tsv(path, header, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(header) + "\n")
        for line in lines:
            f.write("\t".join(line) + "\n")


# ---------------------------------------------------------------------------------------------
# A report's trades and symbol as the import reads them (src/KOVA/model/ReportImport.cpp), from the
# cells as xlrd reads them: for telling whether a save gives the trades the sheet shows. The layouts
# and rules are the import's; text to number takes plain decimals only, which the reports here hold.

class Refused(Exception):
    pass


def _sheet(book, name):
    for sheet in reversed(book.sheets()):
        if sheet.name.lower() == name.lower():
            return sheet
    return None


def _value(sheet, row, col):
    """(kind, value) of a 0-based cell, "empty" outside the sheet."""
    if row < sheet.nrows and col < sheet.row_len(row):
        cell = sheet.cell(row, col)
        if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
            return "number", float(cell.value)
        if cell.ctype == xlrd.XL_CELL_TEXT:
            return "text", cell.value
        if cell.ctype == xlrd.XL_CELL_BOOLEAN:
            return "boolean", bool(cell.value)
        if cell.ctype == xlrd.XL_CELL_ERROR:
            return "error", ERROR_TEXTS.get(cell.value, "#?")
    return "empty", None


def _as_text(value):
    kind, v = value
    if kind == "empty":
        return ""
    if kind == "text":
        return v
    if kind == "boolean":
        return "TRUE" if v else "FALSE"
    if kind == "error":
        raise Refused("holds the error value " + v)
    return "0" if v == 0 else ("%.15G" % v)


def _as_number(value, where):
    kind, v = value
    if kind == "empty":
        return 0.0
    if kind == "number":
        return v
    if kind == "text":
        try:
            return float(v.strip())
        except ValueError:
            pass
    raise Refused("%s holds %r, which is not a number" % (where, v))


def symbol_from_text(text):
    if text.startswith("@"):
        text = text[1:]
    n = 0
    while n < len(text) and text[n].isascii() and text[n].isalpha():
        n += 1
    return text[:n if n or not text else 1]


def report_reading(path, rina, seen=None):
    """("read", symbol, [trades]) or ("refused", why); the cells read are added to `seen`, a list of
    (sheet, A1 name, value as text), when it is given."""
    seen = [] if seen is None else seen

    def note(sheet, row, col):
        kind, v = _value(sheet, row, col)
        text = {"empty": lambda: "(empty)", "number": lambda: "%r" % v, "text": lambda: '"%s"' % v,
                "boolean": lambda: "TRUE" if v else "FALSE", "error": lambda: v}[kind]()
        seen.append((sheet.name, a1(row, col), text))
        return kind, v
    try:
        book = xlrd.open_workbook(path, logfile=open(os.devnull, "w"), ragged_rows=True)
        symbol = ""
        if not rina:
            settings = _sheet(book, "Settings")
            if settings is None:
                raise Refused("no Settings sheet")
            text = _as_text(note(settings, 9, 4))
            if not text:
                text = _as_text(note(settings, 2, 1))
            symbol = symbol_from_text(text)
            if not symbol:
                raise Refused("unable to find symbol in report")
        sheet = _sheet(book, "Trades") or _sheet(book, "Trades List")
        if sheet is None:
            raise Refused("unable to find the Trades page")
        used = [(r, c) for r in range(sheet.nrows) for c in range(sheet.row_len(r))
                if _value(sheet, r, c)[0] != "empty"]
        top, left = min(r for r, _ in used), min(c for _, c in used)
        rows = max(r for r, _ in used) - top + 1

        def at(r, c):  # 1-based in the used range
            if (sheet.name, a1(top + r - 1, left + c - 1)) not in [(s, n) for s, n, _ in seen]:
                note(sheet, top + r - 1, left + c - 1)
            return _value(sheet, top + r - 1, left + c - 1)

        def where(r, c):
            return a1(top + r - 1, left + c - 1)

        def marker(r, c, text):
            kind, v = at(r, c)
            return kind == "text" and v.lower() == text

        def require(r, c, what):
            if at(r, c)[0] == "empty":
                raise Refused("%s has no %s" % (where(r, c), what))

        def header(r, c, text):
            return _value(sheet, top + r - 1, left + c - 1) == ("text", text)

        trades = []
        if header(1, 5, "Cnts"):
            for r in range(2, rows, 2):
                contracts = _as_number(at(r, 5), where(r, 5))
                if marker(r + 1, 8, "--"):
                    break
                require(r + 1, 8, "result")
                require(r, 5, "number of contracts")
                result = _as_number(at(r + 1, 8), where(r + 1, 8))
                if not contracts > 0:
                    raise Refused("Number of contracts must be positive! in " + where(r, 5))
                trades.append(result / contracts)
        elif header(1, 5, "Signal") or header(1, 5, "Contracts\nProfit"):
            column = 6 if header(1, 5, "Signal") else 5
            for r in range(3, rows + 1, 2):
                if marker(r, column, "--"):
                    break
                require(r, column, "result")
                trades.append(_as_number(at(r, column), where(r, column)))
        elif header(3, 6, "Shares/Cntrcts - Profit/Loss") or header(3, 6, "Shares/Ctrts - Profit/Loss"):
            costs = header(3, 6, "Shares/Ctrts - Profit/Loss")
            kind, v = at(4, 6)
            start = 4 if kind == "number" and v != 0 else 5
            for r in range(start + 1, rows + 1, 2):
                if marker(r, 6, "n/a"):
                    break
                require(r, 6, "result")
                result = _as_number(at(r, 6), where(r, 6))
                if costs:
                    result -= sum(_as_number(at(rr, cc), where(rr, cc)) for rr in (r - 1, r) for cc in (12, 13))
                trades.append(result)
        else:
            raise Refused("Format not recognized")
        if not trades:
            raise Refused("no trades found!")
        return ("read", symbol, trades)
    except Refused as e:
        return ("refused", str(e))
    except xlrd.XLRDError as e:
        return ("refused", "xlrd: %s" % e)
