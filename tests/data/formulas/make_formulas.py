#!/usr/bin/python3
"""Generates a few thousand formulas over numbers, texts, booleans, empty cells and errors, has
the spreadsheet engines save them, and writes the values Gnumeric computes for every formula cell
(README.md in this folder gives the files and their formats).

Run from anywhere:  /usr/bin/python3 make_formulas.py
(needs Debian's python3-xlwt and python3-xlrd, the headless LibreOffice Calc and Gnumeric's
ssconvert). The generator is seeded: every run writes the same sources; the engines' saves are the
same but for the time stamps LibreOffice writes in its document summary.

The workbooks have three sheets: "Formulas", whose columns A to F hold operands and whose other
columns hold the formulas, one a cell; "Data" and "More Data" (a name that must be quoted), which
hold operands by kind in columns (numbers, texts, texts that read as numbers, booleans, errors,
empty cells, and formulas that other formulas use).
"""
import os
import random
import re
import shutil
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import engines  # noqa: E402

SEED = 1604
ERROR_CODES = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D,
               "#NUM!": 0x24, "#N/A": 0x2A}
SHEETS = ["Formulas", "Data", "More Data"]
FORMULAS_PER_COLUMN = 200


# ---------------------------------------------------------------------------------------------
# Formulas as trees, written in the spreadsheet's English syntax (for xlwt) and in OpenFormula
# (for an OpenDocument source).

def quote_sheet(name):
    return name if name.replace("_", "").isalnum() else "'%s'" % name.replace("'", "''")


def col_letters(col):
    return engines.a1(0, col)[:-1]


def number_text(value):
    """A number literal xlwt's parser takes (it wants a point before an exponent)."""
    if value == int(value) and abs(value) < 1e15:
        return "%d" % value
    text = repr(value)
    if "e" in text:
        mantissa, exponent = text.split("e")
        if "." not in mantissa:
            mantissa += ".0"
        text = "%sE%s" % (mantissa, exponent)
    return text


class Node:
    precedence = 9  # primaries bind tightest

    def excel(self):
        raise NotImplementedError

    def of(self):
        raise NotImplementedError


class Num(Node):
    def __init__(self, value):
        self.value = value

    def excel(self):
        return number_text(self.value)

    of = excel


class Str(Node):
    def __init__(self, value):
        self.value = value

    def excel(self):
        return '"%s"' % self.value.replace('"', '""')

    of = excel


class Bool(Node):
    def __init__(self, value):
        self.value = value

    def excel(self):
        return "TRUE" if self.value else "FALSE"

    def of(self):
        return "TRUE()" if self.value else "FALSE()"


class ErrorLiteral(Node):
    """An error constant in a formula (OpenDocument sources only: xlwt's parser has none)."""

    def __init__(self, text):
        self.text = text

    def excel(self):
        return self.text

    of = excel


class Missing(Node):
    """An argument left out (IF(A1,,2); OpenDocument sources only)."""

    def excel(self):
        return ""

    of = excel


class Ref(Node):
    """A cell, or an area when (row2, col2) is given; sheet None is the formula's own sheet."""

    def __init__(self, sheet, row, col, row2=None, col2=None, absolute=False):
        self.sheet, self.row, self.col, self.row2, self.col2 = sheet, row, col, row2, col2
        self.absolute = absolute

    def _cell(self, row, col):
        d = "$" if self.absolute else ""
        return "%s%s%s%d" % (d, col_letters(col), d, row + 1)

    def excel(self):
        text = self._cell(self.row, self.col)
        if self.row2 is not None:
            text += ":" + self._cell(self.row2, self.col2)
        return (quote_sheet(self.sheet) + "!" if self.sheet else "") + text

    def of(self):
        start = ("$" + quote_sheet(self.sheet) if self.sheet else "") + "." + self._cell(self.row, self.col)
        if self.row2 is not None:
            start += ":." + self._cell(self.row2, self.col2)
        return "[%s]" % start


# Binary operators: precedence as the spreadsheet gives it (all left-associative).
BINARY = {"=": 1, "<>": 1, "<": 1, "<=": 1, ">": 1, ">=": 1, "&": 2, "+": 3, "-": 3, "*": 4,
          "/": 4, "^": 5}


class Binary(Node):
    def __init__(self, op, left, right):
        self.op, self.left, self.right = op, left, right
        self.precedence = BINARY[op]

    def _render(self, how):
        left, right = how(self.left), how(self.right)
        if self.left.precedence < self.precedence:
            left = "(%s)" % left
        if self.right.precedence <= self.precedence:
            right = "(%s)" % right
        return left + self.op + right

    def excel(self):
        return self._render(lambda n: n.excel())

    def of(self):
        return self._render(lambda n: n.of())


class Unary(Node):
    """Negation and plus before their operand (they bind tighter than ^), percent after it."""

    def __init__(self, op, operand):
        self.op, self.operand = op, operand
        self.precedence = 7 if op == "%" else 8

    def _render(self, how):
        inner = how(self.operand)
        # A sign before a sign in brackets (xlwt's parser wants them), but not before an error
        # constant: LibreOffice 7.4.7 crashes saving -(+#N/A) or -(-#N/A) as .xls (not --#N/A).
        sign_before_sign = self.op != "%" and isinstance(self.operand, Unary) and self.operand.op != "%" \
            and not isinstance(self.operand.operand, ErrorLiteral)
        if self.operand.precedence < self.precedence or sign_before_sign or \
                (self.op != "%" and isinstance(self.operand, Num) and self.operand.value < 0):
            inner = "(%s)" % inner
        return inner + "%" if self.op == "%" else self.op + inner

    def excel(self):
        return self._render(lambda n: n.excel())

    def of(self):
        return self._render(lambda n: n.of())


class Paren(Node):
    def __init__(self, inner):
        self.inner = inner

    def excel(self):
        return "(%s)" % self.inner.excel()

    def of(self):
        return "(%s)" % self.inner.of()


class Call(Node):
    def __init__(self, name, args):
        self.name, self.args = name, args

    def excel(self):
        return "%s(%s)" % (self.name, ",".join(a.excel() for a in self.args))

    def of(self):
        return "%s(%s)" % (self.name, ";".join(a.of() for a in self.args))


def xlwt_can_write(node):
    """xlwt's parser has no unary plus, no left-out argument, no error constant, no IF of two
    arguments, and its CHOOSE fails under Python 3."""
    if isinstance(node, (Missing, ErrorLiteral)):
        return False
    if isinstance(node, Unary):
        return node.op != "+" and not (node.op == "-" and isinstance(node.operand, Unary)) and \
            xlwt_can_write(node.operand)
    if isinstance(node, Binary):
        return xlwt_can_write(node.left) and xlwt_can_write(node.right)
    if isinstance(node, Paren):
        return xlwt_can_write(node.inner)
    if isinstance(node, Call):
        return node.name != "CHOOSE" and not (node.name == "IF" and len(node.args) < 3) and \
            all(xlwt_can_write(a) for a in node.args)
    return True


# ---------------------------------------------------------------------------------------------
# The operands.

# Numbers whose text is the same in every engine's general form ("2.5", "-0.125", "65535"), and
# numbers that are not: inexact in binary, or too long for 15 significant digits (1/3, 0.1,
# 1E+20, 123456789012345678). A number turned into text shows its engine's general form, which
# differs (README.md), so the awkward numbers go where no text is made of them but in the cases
# made for it (the & operator, text:number).
NUMBERS = [0.0, 1.0, -1.0, 2.5, -2.5, 0.5, -0.5, 12.0, 100.0, 4.0, 3.0, -7.0, 0.25, 1.5, 65535.0,
           7.5, 1234.5, -0.125, 2.0, 10.0, 1000000.0, 0.75]
AWKWARD = [1 / 3, 2 / 3, 1e20, 1e-7, 123456789012345678.0, 1e15, 0.1, 3.14159, 1234.5678, 0.285,
           1.005, 2.675, 1e300, 1e16, 2.0 ** 53, 123456.789, -0.001, 1e-300, -1e20, 0.2, 0.3, 9.99]
TEXTS = ["abc", "Hello World", "  a  b  ", "12abc", "ABC", "aBc", "x", "caf\u00e9", "a\"b", "Abc Def",
         "banana", "b", "TRUE", "false", "Na\u00efve \u00c9t\u00e9", "a.b.c", "xyz", "bb"]
NUMERIC_TEXTS = ["12", " 12 ", "1e3", "-3.5", "0", "-0", "3", "50%", "1,000", "2004-01-05", ".5",
                 "+7", "1E+20", "0.1", "2"]
BOOLEANS = [True, False, True, False]
ERRORS = list(ERROR_CODES)
# Formulas among the operands (column G of Data; G1 is the empty text): their results are other
# formulas' operands.
CHAIN = ['""', '"ab"&"c"', "1/4", "A1+A4", "TRUE", "1/0", "T(5)", '"12"', 'B1&""', "D1", "F1",
         'F1&""', "-A7", "E3", '"7"&"5"', "LEN(B1)>2", "A12*10", 'IF(A1=0,"",A2)', "B2", "ROUND(A8,3)",
         "C1+1", 'G1&G2', "H1*3"]

MORE_NUMBERS = [5.0, -3.0, 0.25, 42.0, 7.5, -100.0, 0.75, 2048.0]
MORE_AWKWARD = [0.001, 0.2, 0.3, 9.99, 1e-300, -1e20]
MORE_TEXTS = ["def", "5", "Apple", "  ", "Q1 2004", "TRUE", "mIxEd", "1.5", "z"]


class Operand:
    def __init__(self, kind, value, sheet, row, col, formula=None):
        self.kind, self.value, self.sheet, self.row, self.col = kind, value, sheet, row, col
        self.formula = formula


class Book:
    """The operand cells of the three sheets, by sheet and kind."""

    def __init__(self, rng):
        self.cells = {}  # (sheet, row, col) -> Operand
        self.by_kind = {}  # kind -> [Operand]
        self.rng = rng
        data = [("number", NUMBERS), ("text", TEXTS), ("numtext", NUMERIC_TEXTS), ("boolean", BOOLEANS),
                ("error", ERRORS), ("empty", [None] * 12), ("chain", None), ("awkward", AWKWARD)]
        for col, (kind, values) in enumerate(data):
            for row, value in enumerate(values or []):
                self.add(Operand(kind, value, "Data", row, col))
        for row, formula in enumerate(CHAIN):
            self.add(Operand("chain", None, "Data", row, 6, formula))
        more = [("number", MORE_NUMBERS), ("text", MORE_TEXTS), ("numtext", ["5", " 1.5", "-2"]),
                ("boolean", [False, True]), ("error", ["#N/A", "#DIV/0!", "#VALUE!"]),
                ("empty", [None] * 8), ("chain", None), ("awkward", MORE_AWKWARD)]
        for col, (kind, values) in enumerate(more):
            for row, value in enumerate(values or []):
                self.add(Operand(kind, value, "More Data", row, col))
        # The formula sheet's own operands, A1:E40: every kind down each column, so that one formula
        # copied down the rows meets each kind.
        pool = ([("number", v) for v in NUMBERS] + [("text", v) for v in TEXTS] +
                [("numtext", v) for v in NUMERIC_TEXTS] + [("boolean", v) for v in BOOLEANS] +
                [("error", v) for v in ERRORS] + [("empty", None)] * 20)
        for col in range(5):
            for row in range(40):
                kind, value = rng.choice(pool)
                self.add(Operand(kind, value, "Formulas", row, col))
        # F1:F40: one formula copied down (a shared formula in LibreOffice's save) over A and B.
        for row in range(40):
            self.add(Operand("chain", None, "Formulas", row, 5, "A%d&B%d" % (row + 1, row + 1)))

    def add(self, op):
        self.cells[(op.sheet, op.row, op.col)] = op
        self.by_kind.setdefault(op.kind, []).append(op)

    def pick(self, kind):
        return self.rng.choice(self.by_kind[kind])


# ---------------------------------------------------------------------------------------------
# The generator.

# Every kind of operand (the systematic cases), and the kinds a random leaf takes, weighted: errors
# are few, so that they do not swallow the computations around them.
KINDS = ["number", "awkward", "numtext", "text", "emptytext", "boolean", "error", "empty", "chain"]
LEAF_KINDS = ["number"] * 6 + ["numtext"] * 4 + ["text"] * 6 + ["emptytext"] * 2 + ["boolean"] * 4 + \
    ["error"] + ["empty"] * 2 + ["chain"] * 2


class Generator:
    def __init__(self, rng, book, ods=False):
        self.rng, self.book, self.ods = rng, book, ods

    def ref_to(self, op):
        return Ref(None if op.sheet == "Formulas" else op.sheet, op.row, op.col,
                   absolute=self.rng.random() < 0.1)

    def operand(self, kind=None, literal=None):
        """A leaf of the given kind: a literal or a reference to an operand cell."""
        rng = self.rng
        kind = kind or rng.choice(LEAF_KINDS)
        if literal is None:
            literal = rng.random() < 0.4
        if kind in ("error", "empty", "chain"):
            literal = kind == "error" and self.ods and rng.random() < 0.3
        if kind == "emptytext":
            return Str("") if literal else Ref("Data", 0, 6)
        if literal:
            if kind == "number":
                return Num(rng.choice([0, 1, 2, 3, -1, 0.5, 2.5, 10, 100, 1.5, 0.25, 7, -0.5]))
            if kind == "awkward":
                return Num(rng.choice([1e20, 123456789012345678.0, 1e-7, 0.1, 0.285, 1.005, 1e300]))
            if kind == "numtext":
                return Str(rng.choice(NUMERIC_TEXTS))
            if kind == "text":
                return Str(rng.choice(TEXTS))
            if kind == "boolean":
                return Bool(rng.random() < 0.5)
            if kind == "error":
                return ErrorLiteral(rng.choice(ERRORS))
        return self.ref_to(self.book.pick(kind))

    def integer(self):
        """A count or a position: mostly small whole numbers, and the odd ones."""
        rng = self.rng
        r = rng.random()
        if r < 0.7:
            return Num(rng.choice([0, 1, 2, 3, 4, 5, 1, 2, 3, 10]))
        if r < 0.85:
            return Num(rng.choice([-1, 1.9, 2.5, 0.5, 100, 2.999]))
        return self.operand(rng.choice(["numtext", "boolean", "empty", "error", "text", "number"]))

    def text_arg(self):
        rng = self.rng
        r = rng.random()
        if r < 0.7:
            return self.operand(rng.choice(["text", "text", "numtext", "emptytext"]))
        return self.operand()

    def area(self, sheet=None):
        """An area of operand cells on one sheet."""
        rng = self.rng
        sheet = sheet or rng.choice(["Data", "Data", "More Data", "Formulas"])
        top = rng.randrange(0, 10)
        left = rng.randrange(0, 5)
        bottom = top + rng.randrange(0, 6)
        right = left + rng.randrange(0, 3 if sheet != "Formulas" else 2)
        return Ref(None if sheet == "Formulas" else sheet, top, left, bottom, right)

    def numeric_area(self):
        """An area of numbers only (Data A1:A30)."""
        top = self.rng.randrange(0, 20)
        return Ref("Data", top, 0, top + self.rng.randrange(0, 10), 0)

    def expr(self, depth):
        """A random expression of the given depth over every kind of operand."""
        rng = self.rng
        if depth <= 0:
            return self.operand()
        r = rng.random()
        if r < 0.4:
            return Binary(rng.choice(list(BINARY)), self.expr(depth - 1), self.expr(depth - 1))
        if r < 0.5:
            return Unary(rng.choice(["-", "%"] + (["+"] if self.ods else [])), self.expr(depth - 1))
        return self.call(rng.choice(FUNCTIONS), depth - 1)

    def sub(self, depth, kind=None):
        return self.expr(depth) if depth > 0 and self.rng.random() < 0.3 else self.operand(kind)

    def call(self, name, depth=0):
        """A call of the function with arguments that fit it mostly and any kind sometimes."""
        rng = self.rng
        any_ = lambda: self.sub(depth)  # noqa: E731
        text = lambda: self.expr(depth) if depth > 0 and rng.random() < 0.3 else self.text_arg()  # noqa: E731
        num = lambda: self.sub(depth, rng.choice(["number", "number", "awkward", "awkward", None]))  # noqa: E731
        integer = self.integer
        if name == "IF":
            args = [any_() if rng.random() < 0.5 else Binary(rng.choice(["=", "<", ">", "<>"]), any_(), any_()),
                    any_()]
            if not self.ods or rng.random() < 0.8:  # xlwt's parser wants all three
                args.append(any_())
            return Call("IF", args)
        if name == "CHOOSE":
            return Call("CHOOSE", [integer()] + [any_() for _ in range(rng.randrange(1, 4))])
        if name in ("AND", "OR"):
            args = [self.area() if rng.random() < 0.25 else any_() for _ in range(rng.randrange(1, 4))]
            return Call(name, args)
        if name == "NOT":
            return Call("NOT", [any_()])
        if name == "SUM":
            args = []
            for _ in range(rng.randrange(1, 5)):
                r = rng.random()
                args.append(self.numeric_area() if r < 0.25 else self.area() if r < 0.4 else any_())
            return Call("SUM", args)
        if name == "ROUND":
            return Call("ROUND", [num(), Num(rng.choice([0, 1, 2, 3, -1, -2, 0.5, 2.9])) if rng.random() < 0.8
                                  else integer()])
        if name == "ABS":
            return Call("ABS", [num()])
        if name == "OFFSET":
            # Never from the formulas' own sheet, so that no offset reaches a formula's own cell.
            base = self.area(rng.choice(["Data", "More Data"]))
            if rng.random() < 0.6:
                base.row2 = base.col2 = None
            args = [base, integer(), integer()]
            if rng.random() < 0.4:
                args += [Num(rng.choice([1, 2, 3])), Num(rng.choice([1, 2]))]
            call = Call("OFFSET", args)
            return Call("SUM", [call]) if rng.random() < 0.3 else call
        if name == "INDEX":
            area = self.area()
            args = [area, integer()]
            if rng.random() < 0.7:
                args.append(integer())
            call = Call("INDEX", args)
            return Call("SUM", [call]) if rng.random() < 0.2 else call
        if name == "CONCATENATE":
            return Call("CONCATENATE", [any_() for _ in range(rng.randrange(1, 5))])
        if name in ("LEFT", "RIGHT"):
            return Call(name, [text()] + ([integer()] if rng.random() < 0.8 else []))
        if name == "MID":
            return Call("MID", [text(), integer(), integer()])
        if name in ("LEN", "UPPER", "LOWER", "TRIM", "VALUE"):
            return Call(name, [text()])
        if name == "T":
            return Call("T", [any_()])
        if name == "REPT":
            # A count that keeps the text short (xlrd reads no text result of more than 8,224
            # bytes from Gnumeric's save, whose continued STRING records it misreads).
            count = Num(rng.choice([0, 1, 2, 3, 5, 10, 2.5, -1, 0.5])) if rng.random() < 0.8 else \
                self.operand(rng.choice(["numtext", "boolean", "empty", "error", "emptytext"]))
            return Call("REPT", [self.text_arg(), count])
        if name == "SUBSTITUTE":
            within = text()
            args = [within, Str(rng.choice(["a", "b", " ", "", "bc", "A", "1"])) if rng.random() < 0.7 else text(),
                    Str(rng.choice(["X", "", "--", "a"])) if rng.random() < 0.7 else text()]
            if rng.random() < 0.4:
                args.append(integer())
            return Call("SUBSTITUTE", args)
        if name == "REPLACE":
            return Call("REPLACE", [text(), integer(), integer(), text()])
        if name == "EXACT":
            return Call("EXACT", [text(), text()])
        if name == "FIND":
            args = [Str(rng.choice(["a", "b", "", "B", " ", "c", "12"])) if rng.random() < 0.6 else text(), text()]
            if rng.random() < 0.4:
                args.append(integer())
            return Call("FIND", args)
        raise ValueError(name)


FUNCTIONS = ["IF", "AND", "OR", "NOT", "SUM", "ROUND", "ABS", "OFFSET", "INDEX", "CONCATENATE", "LEFT",
             "RIGHT", "MID", "LEN", "UPPER", "LOWER", "TRIM", "REPT", "SUBSTITUTE", "REPLACE", "EXACT",
             "FIND", "VALUE", "T"]


def hand_written():
    """Cases chosen by hand: precedence, number-to-text conversions, and formulas outside the
    computed set (whose cells a reader refuses)."""
    cases = []
    for text in ["-2^2", "2^3^2", "-2^0.5", "2*3%", "-5%", "50%%", "1+2&3", "1&2=12", '"a"&1+1', "2-1-1",
                 "8/2/2", "1=1=TRUE", '"1"+"2"', "(1+2)*3", "1/3*3=1", "0.1+0.2=0.3", "0.1+0.2", "1.0E+308*10",
                 "10^400", "0^0", "(-8)^(1/3)", "0^-1", "1/0", "-0", "2^-1", '"abc"="ABC"', '"a"<"B"',
                 '"A"<"b"', "TRUE>1", 'TRUE>"a"', '"a">1', 'FALSE<TRUE', '""=0', '""<1', '"1"=1',
                 "1<>TRUE", "1=TRUE", "0=FALSE", '"TRUE"=TRUE']:
        cases.append(("prec", text))
    # Numbers that & turns into text (15 significant digits in the spreadsheet's general form).
    for number in ["1/3", "2/3", "1.0E+20", "-0.5", "123456789012345678", "0.0000001", "0.1+0.2", "1.0E+15",
                   "1.0E+16", "123456789012", "1234567890123456", "0.000123", "0.00001", "2^53", "-1/3",
                   "1.0E+21", "1.0E-20", "100000", "1.0E+100", "12345678901234567890", "0.5E-8",
                   "99999999999999.9", "999999999999999", "9999999999999999", "1.5", "-1.0E+20", "1/7",
                   "10/3", "1.0E+308", "2^-1074", "22/7*1000000", "0", "-0", "0.1", "1.0E-5", "0.0001"]:
        cases.append(("text:number", '(%s)&""' % number))
    for text in ['ROUND(2.5,0)', 'ROUND(-2.5,0)', 'ROUND(0.285,2)', 'ROUND(1.005,2)', 'ROUND(2.675,2)',
                 'ROUND(1234.5678,-2)', 'ROUND(-1234.5678,-2)', 'ROUND(0.5,0)', 'ROUND(1.45,1)',
                 'ROUND(5.55,1)', 'ROUND(1.0E+20,2)', 'ROUND(1/3,15)', 'ROUND(123456789012345678,-5)',
                 'ROUND(0.1+0.2,15)', 'ROUND(2.5,0.9)', 'ROUND(2.5,-0.9)', 'ROUND(1.0E+300,-400)']:
        cases.append(("fn:ROUND", text))
    for text in ['VALUE("1e3")', 'VALUE(" 12 ")', 'VALUE("1,000")', 'VALUE("50%")', 'VALUE("2004-01-05")',
                 'VALUE("+7")', 'VALUE(".5")', 'VALUE("1E+20")', 'VALUE("")', 'VALUE("abc")', 'VALUE("TRUE")',
                 'VALUE("(12)")', 'VALUE("$12")', 'VALUE("1 000")', 'VALUE("0x10")', 'VALUE("12e")',
                 '"1e3"+0', '" 12 "+0', '"1,000"+0', '"50%"+0', '"2004-01-05"+0', '"TRUE"+0', '""+0',
                 '"(12)"+0', '"$12"+0']:
        cases.append(("coerce", text))
    for name, text in [("ROMAN", "ROMAN(4)"), ("TEXT", 'TEXT(1.5,"0.00")'), ("DOLLAR", "DOLLAR(1)"),
                       ("INDIRECT", 'INDIRECT("Data!A1")'), ("ISERROR", "ISERROR(1/0)"), ("N", 'N("a")'),
                       ("CHAR", "CHAR(65)"), ("ADDRESS", "ADDRESS(1,1)"), ("NA", "NA()"),
                       ("VLOOKUP", 'VLOOKUP(1,Data!A1:B5,2)'), ("MOD", "MOD(7,3)"), ("INT", "INT(-2.5)"),
                       ("PI", "PI()"), ("FIXED", "FIXED(1234.5,1)"), ("PROPER", 'PROPER("ab cd")'),
                       ("CODE", 'CODE("A")'), ("SEARCH", 'SEARCH("B","abc")'), ("ISBLANK", "ISBLANK(Data!E1)"),
                       ("MAX", "MAX(Data!A1:A5)"), ("COUNT", "COUNT(Data!A1:D5)")]:
        cases.append(("outside:" + name, text))
    return cases


# ---------------------------------------------------------------------------------------------
# The main set (xlwt) and the OpenDocument set.

def systematic(gen):
    """Every binary operator over every pair of operand kinds, unary negation and percent over
    every kind, references to every kind, and calls of each function."""
    rng = gen.rng
    out = []
    for op in BINARY:
        for left in KINDS:
            for right in KINDS:
                for _ in range(2):
                    out.append(("op:" + op, Binary(op, gen.operand(left), gen.operand(right))))
    for op in ["-", "%"]:
        for kind in KINDS:
            for _ in range(3):
                out.append(("unary:" + op, Unary(op, gen.operand(kind))))
    for kind in KINDS:
        for _ in range(4):
            leaf = gen.operand(kind, literal=False)
            out.append(("ref:3d" if isinstance(leaf, Ref) and leaf.sheet else "ref", leaf))
    for _ in range(6):
        col = rng.randrange(0, 6)
        out.append(("area:intersection", Ref("Data", 0, col, 39, col)))
    for name in FUNCTIONS:
        for _ in range(40):
            out.append(("fn:" + name, gen.call(name, depth=rng.choice([0, 0, 1]))))
    for _ in range(700):
        out.append(("nest", gen.expr(rng.choice([2, 2, 3]))))
    return out


# Formulas copied down a column of 40 rows over the same rows' operands (A to F of the sheet):
# LibreOffice writes each column as one shared formula.
SHARED = ['A{r}&"x"', 'IF(A{r}>0,B{r}&"x","")', 'IF(C{r}="abc",A{r}+1,C{r})', 'A{r}+B{r}', 'A{r}=B{r}',
          'LEN(F{r})', 'F{r}&"|"', 'UPPER(A{r})&LOWER(B{r})', 'IF(ISERROR(A{r}),"e",A{r})', 'A{r}*$A$1',
          'CONCATENATE(A{r},"-",B{r})', 'IF(A{r}<B{r},A{r},B{r})', 'TRIM(B{r})&MID(C{r},1,2)', '-A{r}',
          'SUM(A{r}:C{r})', 'T(A{r})&T(B{r})', 'AND(A{r},B{r})', 'OFFSET(A{r},0,1)&"!"',
          'INDEX(A{r}:E{r},1,3)', 'IF(E{r}="",0,E{r})', 'IF(D{r},"yes","no")', 'A{r}&B{r}=F{r}']


def main_set(rng):
    book = Book(rng)
    gen = Generator(rng, book)
    cases = [(cat, node.excel()) for cat, node in systematic(gen)]
    cases += hand_written()
    return book, cases


def ods_set(rng, book):
    """What xlwt cannot write: CHOOSE, unary plus, left-out arguments, error constants, double
    negation; and empty texts as operand cells."""
    gen = Generator(rng, book, ods=True)
    out = []
    for index in [Num(1), Num(2), Num(3), Num(2.9), Num(0), Num(4), Num(-1), Str("2"), Str("x"), Bool(True),
                  Bool(False), Ref("Data", 5, 4), Ref("Data", 2, 4), Ref("Data", 1, 3), Ref("Data", 0, 2),
                  Ref("Data", 1, 2)]:
        for _ in range(3):
            out.append(("fn:CHOOSE", Call("CHOOSE", [index] + [gen.operand() for _ in range(3)])))
    for _ in range(40):
        out.append(("fn:CHOOSE", gen.call("CHOOSE", depth=1)))
    for kind in KINDS:
        for _ in range(3):
            out.append(("unary:+", Unary("+", gen.operand(kind))))
        out.append(("unary:--", Unary("-", Unary("-", gen.operand(kind)))))
    for text in ["IF(TRUE,,1)", "IF(FALSE,1,)", "IF(FALSE,1)", "ROUND(2.5,)", "CONCATENATE(\"a\",,\"b\")",
                 "SUM(1,,2)", "LEFT(\"abc\",)", "MID(\"abc\",2,)", "CHOOSE(2,\"a\",,\"c\")", "AND(TRUE,)",
                 "OR(FALSE,)", "REPT(\"a\",)", "SUBSTITUTE(\"abc\",\"b\",)", "FIND(\"\",\"abc\",)",
                 "IF(,1,2)", "-IF(TRUE,,1)", "IF(TRUE,,1)&\"x\"", "INDEX(Data!A1:B5,2,)",
                 "OFFSET(Data!A1,1,)", "CHOOSE(1,)"]:
        out.append(("missing", text))
    for text in ERRORS:
        out.append(("literal:error", ErrorLiteral(text)))
        out.append(("literal:error", Binary("+", ErrorLiteral(text), Num(1))))
        out.append(("literal:error", Call("IF", [Bool(True), Num(1), ErrorLiteral(text)])))
    for _ in range(10):
        for kind in ["emptytext"]:
            for op in ["&", "=", "+", "<"]:
                out.append(("op:" + op, Binary(op, gen.operand(kind, literal=False), gen.operand())))
    for _ in range(60):
        out.append(("nest", gen.expr(2)))
    return [(cat, node if isinstance(node, str) else node) for cat, node in out]


# ---------------------------------------------------------------------------------------------
# Writing the sources.

def placed(cases, shared):
    """(row, col, category, formula) of the Formulas sheet's formula cells (0-based): the cases
    from H1 down, FORMULAS_PER_COLUMN a column, then each shared template copied down 40 rows in
    a column of its own after them."""
    out = []
    for at, (category, text) in enumerate(cases):
        out.append((at % FORMULAS_PER_COLUMN, 7 + at // FORMULAS_PER_COLUMN, category, text))
    col = 8 + (len(cases) - 1) // FORMULAS_PER_COLUMN
    for template in shared:
        for row in range(40):
            out.append((row, col, "shared", template.format(r=row + 1)))
        col += 1
    return out


def xlwt_source(path, book, cases):
    """The main set; returns [(sheet, row, col, category, formula)] of the formula cells."""
    wb = xlwt.Workbook()
    sheets = {name: wb.add_sheet(name) for name in SHEETS}
    formulas = []
    for (sheet, row, col), op in sorted(book.cells.items()):
        ws = sheets[sheet]
        if op.kind == "chain":
            ws.write(row, col, xlwt.Formula(op.formula))
            formulas.append((sheet, row, col, "chain", op.formula))
        elif op.kind == "boolean":
            ws.row(row).set_cell_boolean(col, op.value)
        elif op.kind == "error":
            ws.row(row).set_cell_error(col, ERROR_CODES[op.value])
        elif op.kind != "empty":
            ws.write(row, col, op.value)
    for row, col, category, text in placed(cases, SHARED):
        sheets["Formulas"].write(row, col, xlwt.Formula(text))
        formulas.append(("Formulas", row, col, category, text))
    wb.save(path)
    return formulas


def xlwt_can_write_text(text):
    try:
        xlwt.Formula(text)
        return True
    except Exception:
        return False


# ---------------------------------------------------------------------------------------------
# The OpenDocument source.

TOKEN = re.compile(r"""("(?:[^"]|"")*")"""  # a text constant
                   r"""|((?:'(?:[^']|'')+'|[A-Za-z_][A-Za-z0-9_ ]*?)!\$?[A-Z]{1,2}\$?[0-9]+(?::\$?[A-Z]{1,2}\$?[0-9]+)?)"""
                   r"""|(\$?[A-Z]{1,2}\$?[0-9]+(?::\$?[A-Z]{1,2}\$?[0-9]+)?)(?![0-9A-Za-z_(])"""
                   r"""|(,)|(TRUE|FALSE)(?![A-Za-z(])""")


def excel_to_of(text):
    """A formula in the spreadsheet's English syntax (references as A1, Data!A1:B2, 'More Data'!C3)
    in OpenFormula."""
    def one(m):
        string, qualified, plain, comma, boolean = m.groups()
        if string:
            return string
        if comma:
            return ";"
        if boolean:
            return boolean + "()"
        if qualified:
            sheet, cells = qualified.rsplit("!", 1)
            return "[$%s.%s]" % (sheet, cells.replace(":", ":."))
        return "[.%s]" % plain.replace(":", ":.")
    return TOKEN.sub(one, text)


def ods_cell(value):
    if value is None:
        return "<table:table-cell/>"
    kind, content = value
    if kind == "formula":
        return "<table:table-cell table:formula=%s/>" % quoteattr("of:=" + content)
    if kind == "number":
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % content
    if kind == "boolean":
        return ('<table:table-cell office:value-type="boolean" office:boolean-value="%s"/>'
                % ("true" if content else "false"))
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(content).replace("  ", " <text:s/>"))


def write_ods(path, grid):
    """An OpenDocument spreadsheet of the grid, {sheet: {(row, col): value}} with the values of
    ods_cell."""
    tables = []
    for name in SHEETS:
        cells = grid.get(name, {})
        rows = []
        for row in range(max((r for r, _ in cells), default=-1) + 1):
            cols = sorted(c for r, c in cells if r == row)
            out, at = [], 0
            for col in cols:
                if col > at:
                    out.append('<table:table-cell table:number-columns-repeated="%d"/>' % (col - at))
                out.append(ods_cell(cells[(row, col)]))
                at = col + 1
            rows.append("<table:table-row>%s</table:table-row>" % "".join(out))
        tables.append("<table:table table:name=%s>%s</table:table>" % (quoteattr(name), "".join(rows)))
    engines.write_ods(path, tables)


def ods_source(path, book, cases):
    """The OpenDocument set: the same operands (an error as its constant in a formula, the empty
    text as a cell of its own in Data G1), the formulas in the columns from H; returns
    [(sheet, row, col, category, formula)] of the formula cells (formula in English syntax)."""
    grid = {name: {} for name in SHEETS}
    formulas = []
    for (sheet, row, col), op in sorted(book.cells.items()):
        if op.kind == "chain":
            if (sheet, row, col) == ("Data", 0, 6):
                grid[sheet][(row, col)] = ("text", "")
                continue
            grid[sheet][(row, col)] = ("formula", excel_to_of(op.formula))
            formulas.append((sheet, row, col, "chain", op.formula))
        elif op.kind == "error":
            # A computation that gives the error: LibreOffice writes a formula with an error
            # constant in it as the one token #N/A (see the literal:error cases).
            formula = ERROR_FORMULAS[op.value]
            grid[sheet][(row, col)] = ("formula", excel_to_of(formula).replace("] [", "]!["))
            formulas.append((sheet, row, col, "chain", formula))
        elif op.kind != "empty":
            grid[sheet][(row, col)] = ("boolean" if op.kind == "boolean" else
                                       "number" if op.kind in ("number", "awkward") else "text", op.value)
    for row, col, category, text in placed(cases, SHARED_ODS):
        grid["Formulas"][(row, col)] = ("formula", excel_to_of(text))
        formulas.append(("Formulas", row, col, category, text))
    write_ods(path, grid)
    return formulas


# (The intersection of two areas, a space in the spreadsheet's syntax, is "!" in OpenFormula.)
ERROR_FORMULAS = {"#NULL!": "SUM(Data!A1:A2 Data!B1:B2)", "#DIV/0!": "1/0", "#VALUE!": '"a"+1',
                  "#REF!": "INDEX(Data!A1:A2,3)", "#NAME?": "NO.SUCH.FUNCTION()", "#NUM!": "10^400",
                  "#N/A": "NA()"}
SHARED_ODS = ['CHOOSE(1+(A{r}>0),B{r},"x")', '+A{r}&"x"', 'IF(A{r}>0,,B{r})', 'IF(A{r},"t")',
              '--B{r}', 'F{r}&"|"']


# ---------------------------------------------------------------------------------------------
# Running the engines and writing the expected values.

NUMBER = re.compile(r"[-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?")


def fifteen_digits(text):
    """The text with every number in it written to 15 significant digits, for telling texts that
    differ only in how an engine writes a number."""
    return NUMBER.sub(lambda m: "%.15g" % float(m.group(0)), text)


def compare(gnm, lo):
    """The lo field: how LibreOffice's own value compares with Gnumeric's."""
    (gk, gv), (lk, lv) = gnm, lo
    if gk == lk == "number":
        g, l = float(gv), float(lv)
        if g == l:
            return "same"
        if abs(g - l) <= 1e-13 * max(abs(g), abs(l)) or max(abs(g), abs(l)) < 1e-12:
            return "near"
        return "differs"
    if gnm == lo:
        return "same"
    if gk == "boolean" and lk == "number" and float(lv) == (1.0 if gv == "TRUE" else 0.0):
        return "boolnum"
    if gk == lk == "text" and fifteen_digits(gv) == fifteen_digits(lv):
        return "numtext"
    return "differs"


def libreoffice_values(xls, fods):
    """{(sheet, row, col): (kind, value)}: LibreOffice's own values of the formula cells, and
    counts of what its .xls save stored otherwise. Its .xls save gives the numbers exactly, the
    booleans and the error codes; its OpenDocument save of the same source (fods, or None when the
    .xls save keeps the texts) gives the kind of each result and the texts, which the .xls save of
    an opened .xls stores as the number 0, and the numbers it stores as booleans."""
    stored = {(s, r, c): (k, v) for s, r, c, k, v in engines.formula_values(xls)}
    if fods is None:
        return stored, {}
    own = engines.ods_formula_values(fods)
    values, losses = {}, {"texts stored as the number 0": 0, "texts stored as the boolean FALSE": 0,
                          "texts stored otherwise": 0, "numbers stored as a boolean": 0}
    for key, saved in stored.items():
        kind, value = own.get(key, saved)
        if kind == "text":
            values[key] = (kind, value)
            losses["texts stored as the number 0" if saved == ("number", "0.0") else
                   "texts stored as the boolean FALSE" if saved == ("boolean", "FALSE") else
                   "texts stored otherwise"] += 1
        elif kind == "number" and saved[0] == "boolean" and float(value) not in (0.0, 1.0):
            values[key] = ("number", repr(float(value)))
            losses["numbers stored as a boolean"] += 1
        else:
            values[key] = saved
    return values, losses


def expected_lines(formulas, workbook, gnm_file, lo_own, source_values=None):
    """The TSV lines of a workbook's formula cells: Gnumeric's values (from gnm_file, its
    --recalc save of the workbook), LibreOffice's own (lo_own), and, where the workbook is
    LibreOffice's save of a source, the mark "tokens" on the cells whose Gnumeric value differs
    from the source's (source_values): the save holds tokens that compute otherwise."""
    gnm = {(s, r, c): (k, v) for s, r, c, k, v in engines.formula_values(gnm_file)}
    listed = {(s, r, c): (cat, text) for s, r, c, cat, text in formulas}
    # LibreOffice writes a constant boolean as the formula TRUE() or FALSE() and an error as a
    # formula of its constant: listed too, since they are formula cells of its save.
    for key in gnm:
        listed.setdefault(key, ("constant", ""))
    lines, stats = [], {"kinds": {}, "lo": {}, "categories": {}}
    for key in sorted(listed, key=lambda k: (SHEETS.index(k[0]), k[1], k[2])):
        category, text = listed[key]
        g = gnm[key]
        own = lo_own.get(key, ("empty", ""))
        mark = compare(g, own)
        if source_values is not None and key in source_values and source_values[key] != g:
            mark = "resaved"
        stats["kinds"][g[0]] = stats["kinds"].get(g[0], 0) + 1
        stats["lo"][mark] = stats["lo"].get(mark, 0) + 1
        group = category.split(":")[0]
        stats["categories"][group] = stats["categories"].get(group, 0) + 1
        lines.append([key[0], engines.a1(key[1], key[2]), g[0], g[1], mark, own[0], own[1], category,
                      engines.escape_text(text)])
    return lines, stats


HEADER = ["sheet", "cell", "kind", "value", "lo", "lo_kind", "lo_value", "category", "formula"]


def gnumeric_values(workbook, work):
    """Gnumeric's --recalc save of the workbook (in work) and its formula cells' values."""
    target = os.path.join(work, "gnm_" + os.path.splitext(os.path.basename(workbook))[0] + ".xls")
    engines.ssconvert(workbook, target)
    return target, {(s, r, c): (k, v) for s, r, c, k, v in engines.formula_values(target)}


def main():
    rng = random.Random(SEED)
    book, cases = main_set(rng)
    unwritable = [case for case in cases if not xlwt_can_write_text(case[1])]
    cases = [case for case in cases if xlwt_can_write_text(case[1])]
    ods_cases = [(cat, node if isinstance(node, str) else node.excel()) for cat, node in ods_set(rng, book)]
    work = tempfile.mkdtemp(prefix="formulas-")
    office = engines.Office(work)
    path = lambda name: os.path.join(HERE, name)  # noqa: E731
    report = []
    try:
        # The main set: xlwt's file, LibreOffice's save of it, Gnumeric's save of it.
        formulas = xlwt_source(path("xlwt_formulas.xls"), book, cases)
        office.convert(path("xlwt_formulas.xls"), path("lo_formulas.xls"))
        office.convert(path("xlwt_formulas.xls"), os.path.join(work, "lo_formulas.fods"), "fods")
        engines.ssconvert(path("xlwt_formulas.xls"), path("gnm_formulas.xls"))
        lo_own, losses = libreoffice_values(path("lo_formulas.xls"), os.path.join(work, "lo_formulas.fods"))
        source = {(s, r, c): (k, v) for s, r, c, k, v in engines.formula_values(path("gnm_formulas.xls"))}
        lines, stats = expected_lines(formulas, "xlwt_formulas.xls", path("gnm_formulas.xls"), lo_own)
        engines.write_tsv(path("expected_xlwt_formulas.tsv"), HEADER, lines)
        report.append(("xlwt_formulas.xls (and gnm_formulas.xls)", len(lines), stats, losses))
        gnm_lo, _ = gnumeric_values(path("lo_formulas.xls"), work)
        lines, stats = expected_lines(formulas, "lo_formulas.xls", gnm_lo, lo_own, source)
        engines.write_tsv(path("expected_lo_formulas.tsv"), HEADER, lines)
        report.append(("lo_formulas.xls", len(lines), stats, {}))

        # The OpenDocument set: LibreOffice's save of it, and its save of that save.
        ods = os.path.join(work, "ods_formulas.ods")
        ods_formulas = ods_source(ods, book, ods_cases)
        office.convert(ods, path("lo_ods_formulas.xls"))
        _, ods_values = gnumeric_values(ods, work)
        office.convert(path("lo_ods_formulas.xls"), path("lo2_ods_formulas.xls"))
        office.convert(path("lo_ods_formulas.xls"), os.path.join(work, "lo2_ods_formulas.fods"), "fods")
        lo_own, _ = libreoffice_values(path("lo_ods_formulas.xls"), None)
        gnm_ods, source = gnumeric_values(path("lo_ods_formulas.xls"), work)
        lines, stats = expected_lines(ods_formulas, "lo_ods_formulas.xls", gnm_ods, lo_own, ods_values)
        engines.write_tsv(path("expected_lo_ods_formulas.tsv"), HEADER, lines)
        report.append(("lo_ods_formulas.xls", len(lines), stats, {}))
        lo2_own, losses = libreoffice_values(path("lo2_ods_formulas.xls"),
                                             os.path.join(work, "lo2_ods_formulas.fods"))
        gnm_lo2, _ = gnumeric_values(path("lo2_ods_formulas.xls"), work)
        lines, stats = expected_lines(ods_formulas, "lo2_ods_formulas.xls", gnm_lo2, lo2_own, source)
        engines.write_tsv(path("expected_lo2_ods_formulas.tsv"), HEADER, lines)
        report.append(("lo2_ods_formulas.xls", len(lines), stats, losses))
    finally:
        shutil.rmtree(work)
    print("generated %d + %d formulas; left out, as xlwt cannot parse them: %s"
          % (len(cases), len(ods_cases), unwritable))
    for name, count, stats, losses in report:
        print("%s: %d formula cells" % (name, count))
        print("  categories:", stats["categories"])
        print("  Gnumeric's kinds:", stats["kinds"])
        print("  LibreOffice against Gnumeric:", stats["lo"])
        if losses:
            print("  LibreOffice's .xls save:", losses)


def a1_to_rc(name):
    m = re.match(r"([A-Z]+)([0-9]+)$", name)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)) - 1, col - 1


if __name__ == "__main__":
    main()
