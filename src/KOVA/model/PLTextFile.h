#pragma once
// Profit-and-loss text files: one trade per line, the value first. The value is the text before
// the first comma, blank, tab, colon or semicolon of the line (leading blanks and tabs skipped);
// the rest of the line is ignored, and a line without a value is skipped. A value may hold only
// decimal digits, '+', '-', '.' and white space, and must be one whole decimal number with a point
// as the decimal separator (Util/Decimal.h, the plain form): "1-2", "2004-01-05" or a lone "-" are
// refused, never read as far as a number reaches. A number beyond the range of a trade
// (TradeRange.h: some 3.4e38 in size) is refused.
//
// A line ends at a line feed, a carriage return and line feed, or a carriage return alone (as older
// Mac programs end lines). In a file of UTF-8 text a value may begin with U+2212 (the minus sign
// Gnumeric writes for every negative number it exports as shown): it reads as '-'. In a file that
// is not all well-formed UTF-8 (Windows-1252 text) those bytes are no minus, and the value is
// refused as before ("unknown digit character in ...").
//
// A number written with a decimal comma or with thousands separators, as spreadsheets in many
// locales export it, would otherwise be read from its first part ("250,00" as 250, "1,312.50" as
// 1, "1,23,456.50" as 1): no line may become a number other than the one its writer meant. The
// line is taken to write its number so when it begins, after its sign, with
//   - digits, a comma and digits: a decimal comma ("250,00", "-125,50", "0,5", "1234,567");
//   - thousands: one to three digits not led by 0, then groups of a separator and three digits,
//     the separator a point, blank, no-break space (Windows-1252 0xA0, UTF-8 C2 A0, narrow
//     E2 80 AF), apostrophe or right single quotation mark (0x92, E2 80 99), the same throughout;
//     then maybe a point and fraction or a comma and fraction ("1.312,50", "1 312,50",
//     "1'312.50", "1 312", "1.312");
//   - digits grouped by commas: a run of groups of digits joined by commas that begins with a
//     whole number grouped in the Western way (one to three digits not led by 0, then groups of
//     three: "1,312", "12,345,678") or in the Indian way (one or two digits not led by 0, groups
//     of two, then a group of three: "1,23,456", "-1,00,000", "12,34,567", as en_IN writes them).
// That shape inside double quotes at the start of the line ("\"1.312,50\";ES", as a CSV file
// quotes a field holding its separator) is refused the same way. What the shape is followed by
// does not matter ("250,00EUR", "250,00-" and "1,312.50-5" are refused too), except:
//   - after digits, a comma and digits, a '-', '/' or '.' with a letter or digit after it (a date
//     or a number of the next field) shows that the comma separates fields: "-30,2004-01-05",
//     "-30,12/01/2004", "-30,5-Jan-2004" and "-30,1.5" give -30 (unless the digits are grouped);
//   - after digits, a comma and digits, the end of the line, a blank, tab, semicolon or colon
//     leaves the line ambiguous: "250,5" and "-30,2;ES" may be 250.5 and -30.2 written with a
//     decimal comma, or 250 and -30 followed by a field. The file decides: when any of its lines
//     shows that its comma is no decimal separator (a value read with a decimal point, "12.5"; or
//     a value ended by a comma that can only separate fields, "250,ES", "-30,LE", "-30, 50"),
//     the ambiguous lines read as their value before the comma; otherwise the file is refused at
//     its first ambiguous line, as a one-column export of a German locale ("250,5") is;
//   - after digits, a comma and digits, a second comma leaves the line ambiguous too: "250,2,ES"
//     and "-30,1,2" may be 250 and -30 followed by fields (python's csv module writes a quantity
//     after the value so), or 250.2 and -30.1 written with a decimal comma between commas, as
//     printf's "%.2f,%s" writes them in de_DE ("1312,50,ES"). A value read with a decimal point
//     decides these, or the count of comma fields below; a value ended by a comma alone does
//     not: printf's "%g,%s" writes "250,ES" beside "1312,5,ES";
//   - digits grouped by commas with their decimals after the whole run ("1,312.50",
//     "1,23,456.50", "12,34,567.25") are a grouped number whatever the file shows; so is a run
//     whose line shows on itself that its commas group: the grouped number that begins it has a
//     group led by 0 ("5,048,197", "-1,00,000", "-2,000,ES"), which no writer writes as a number
//     field of its own, or the run is one grouped number followed, after blanks, by a tab or
//     semicolon, which then separate the line's fields ("-4,947,169<tab>2004-01-05", "1,234;ES");
//     otherwise the run is ambiguous: "-30,100,ES" is -30100 with its digits grouped, or -30
//     followed by the fields 100 and ES (python's csv module writes a quantity after the value so).
//     The file decides the value before the comma only when it shows both that its commas
//     separate fields (a value ended by a comma that can only separate fields) and that its writer
//     does not group digits (a value whose whole part has four digits or more, "1312.5");
//     otherwise it is refused at that line. Neither alone decides: a spreadsheet exports some
//     cells grouped and others not ("1,23,456" beside "1312.5" in one column), and printf's
//     "%'d,%s" groups every number and ends it with a comma ("1,312,ES" beside "250,ES");
//   - every line of the file split into as many comma fields (its commas outside double quotes,
//     and one) as a line whose value is ended by a comma that can only separate fields decides
//     both kinds of second comma as fields: "-30,100,ES" and "250,200,ES" beside "-125.5,100,NQ"
//     (python's csv module with a quantity) give -30 and 250, since reading "-30,100" as one
//     number, grouped or with a decimal comma, would leave its line a field short. The writers
//     above break the count: "%'d,%s" writes "250,ES" beside "1,312,ES", "%g,%s" in de_DE
//     "250,ES" beside "1312,5,ES".
// The file is read in one pass: the ambiguous lines are read as their value before the comma and
// the file is refused at its end when it did not decide them (an error on a later line is raised
// first).
//
// The other thousands shapes stay ambiguous whatever the file shows: "25 100" may be 25 followed
// by 100, or 25100; "1.312" and "-2.500" may be numbers of three decimals, or 1312 and -2500 with
// a point between thousands, as a German locale exports whole numbers. They are refused rather
// than read one way: the user writes the value with a point and without separators
// ("-30.0,2,ES" gives -30; "1.3120" 1.312 and "1312" 1312).
//
// A value may not be followed, after blanks, by a mark that makes it another number than it reads:
// a percent sign ("25 %", as French and other locales write a percentage: a quarter, not 25), or a
// sign written after it ("125.50 -", "125.50 DR", "125.50 cr": a lone '+', '-', U+2212, "DR" or
// "CR" in any case, up to the end or a field delimiter). Nor may it be a time: a sign, digits, a
// colon and two digits ("09:30:00,250.00", as an intraday list begins, would read as 9); the line
// is refused naming the time, as one led by a date ("2004-01-05,250.00") is.
// Unambiguous lines read as the format has always read them: "-30,LE,2004-01-05" gives -30,
// "250.00 2004-01-05" 250, "12.5,3" 12.5, "7;closed" 7.
//
// A file whose values number its lines is refused: pandas' DataFrame.to_csv() writes the row
// index before the values by default (",PL" / "0,250.0" / "1,-125.5" ...), which would read as the
// trades 0, 1, 2, ... Every line with a value (two lines or more) then begins with its count among
// them, from 0 or from 1, in digits alone, followed by a comma, semicolon, tab or blank and a
// further number (with a point or a decimal comma, in double quotes when it holds the separator,
// as pandas writes it: "1,250.0,ES", "0;250,0;ES", "0,\"250,0\""), and one line at least begins
// with no number that separators may make ("0,250.0", "2,-125.5"; grouped numbers whose thousands
// happen to count the lines, "1,078.35" / "2,709.09", are no index). A line that would be refused on
// its own ("1,250.0", a grouped number with its decimals) waits while the lines are numbered: the
// file is refused as numbered when every line is, else at that line. A file that leaves open
// whether the comma after the numbers is a decimal comma ("0,25" / "1,5", a German one-column
// list, no line showing a point or field commas) is refused for that instead.
//
// An error quotes at most some 40 characters of the text it refuses, as the file holds them: a
// line of UTF-8 text (while the file is UTF-8 so far) is shown in Windows-1252, the text of
// messages; control bytes as "\xNN"; a no-break space, a narrow no-break space, a byte-order mark
// and the minus sign U+2212 by their names ("<no-break space>"), and other characters that
// Windows-1252 has no byte for as "<U+XXXX>"; a longer text cut between two characters and
// followed by "...".
#include <cstddef>
#include <string>

#include "Util/CString.h"
#include "Util/ScalingList.h"

// The first value of a line, after trailing white space, NUL and Ctrl-Z are removed and leading
// blanks and tabs are skipped; empty when the line holds none.
CString PLTextFirstToken(const CString& line);

// Whether a value holds only the characters a value may hold.
bool PLTextTokenIsValid(const CString& token);

// The number a value stands for; a value with any other character raises
// "unknown digit character in " followed by the value (quoted as above), one that the
// decimal conversion does not read whole "badly formed number in " followed by the value, one
// beyond the range of a trade "number out of range in " followed by the value.
double PLTextTokenValue(const CString& token);

// The number at the start of a line as it is written when it is written with a decimal comma or
// thousands separators (the rule above), without its quotes (number empty when it is not); and what
// else the line may be, which the other lines of its file decide.
struct PLTextSeparated {
    CString number;
    // A whole number followed by a comma and a field ("250,5", "-30,2;ES").
    bool mayBeDecimalComma = false;
    // A whole number followed by fields after its commas ("250,5,ES", "-30,1,2").
    bool mayBeDecimalCommaAndFields = false;
    // A value followed by fields after its commas ("-30,100,ES", "1,23,456,ES").
    bool mayBeGrouped = false;
};
PLTextSeparated PLTextSeparatedNumber(const CString& line);

// Replaces a U+2212 that begins the value of a line (after leading blanks and tabs, and a double
// quote) with '-'; where the '-' now stands, std::string::npos when there was none. The reader does
// so in a file of UTF-8 text.
size_t PLTextReadUnicodeMinus(std::string& line);

// Reads a profit-and-loss text file into list. The list is replaced only when the whole file was
// read: a file that cannot be opened ("unable to open profit/loss file NAME for reading."), a bad
// value (its error, followed by " on line N of NAME"), a number written with a decimal comma or
// thousands separators ("KOVA reads numbers with a point as the decimal separator and no
// thousands separators: \"250,00\" on line N of NAME"; for a number of digits and points alone,
// "..., and \"1.312\" may be written with a point between thousands: write it without the points,
// or with more or fewer than three decimals on line N of NAME"; for digits grouped by commas that
// the file did not decide, "..., and \"-30,100\" may be -30100 with its digits grouped by commas,
// or -30 followed by another field: write the value with a decimal point (-30.0) or without the
// commas on line N of NAME"), a percentage ("KOVA reads a
// profit or loss as a number, not a percentage: \"25 %\" on line N of NAME"), a sign after the
// number ("KOVA reads a profit or loss with its sign before the number: \"125.50 DR\" on line N of
// NAME"), a time ("KOVA reads a profit or loss as a number, not a time: \"09:30:00\" on line N of
// NAME"), a file whose values number its lines ("KOVA reads a profit or loss as the first field of
// a line, and the first fields number the lines (\"0\" on line 2 to \"9\" on line 11 of NAME), as
// pandas writes its row index before the values: write the list again without the index and the
// header (pandas: to_csv(index=False, header=False))"; when a further number has a decimal comma,
// "... and the header, with a decimal point (pandas: to_csv(index=False, header=False,
// decimal='.'))") or a reading error raises EErrort and leaves list as it was. A UTF-8 byte-order
// mark at the start of the file is skipped; a UTF-16 or UTF-32 one refuses the file ("NAME is a
// UTF-16 (Unicode) text file: KOVA reads profit/loss files saved as ANSI (Windows-1252) or UTF-8
// text", or "a UTF-32 ...").
void ReadPLTextFile(const CString& fileName, ScalingList<double>& list);

// Writes every value "%lf" on a line of its own, replacing the file durably in one step
// (ReplaceWholeFile), so a failed write leaves an earlier file whole; a file that cannot be written
// raises "Unable to create file " followed by the name, ": " and the reason. A value that is not
// finite is refused before anything is written.
void WritePLTextFile(const CString& fileName, const ScalingList<double>& list);
