// The tokens of a parsed formula: their layouts, the built-in functions, and the kind of value an
// expression can give (the tables in FormulaTokens.h).
#include "FormulaTokens.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "CodePageText.h"
#include "Util/Endian.h"

namespace workbook::biff {

namespace {

// No bounds check here: a caller must already know that both bytes at `at` lie within `bytes`,
// which it gets from a non-zero TokenBytes or from a check of the bytes left.
uint16_t U16(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint16_t>(bytes.data() + at);
}

// Built-in functions whose value is a text whatever their arguments (their numbers in the file
// format's function table).
bool IsTextFunction(uint16_t function) {
    // A false answer means only that the value is not known to be a text each time, not that it
    // cannot be one: LEFTB (208) falls to the default, and ResultKinds then lets it be anything.
    // The numbers listed here have givesNoText false in kBuiltInFunctions. Keep that so, since
    // ResultKinds looks at givesNoText first and would never ask this function otherwise.
    switch (function) {
    case 13:  // DOLLAR
    case 14:  // FIXED
    case 30:  // REPT
    case 31:  // MID
    case 48:  // TEXT
    case 111: // CHAR
    case 112: // LOWER
    case 113: // UPPER
    case 114: // PROPER
    case 115: // LEFT
    case 116: // RIGHT
    case 118: // TRIM
    case 119: // REPLACE
    case 120: // SUBSTITUTE
    case 130: // T
    case 162: // CLEAN
    case 204: // USDOLLAR
    case 219: // ADDRESS
    case 336: // CONCATENATE
    case 354: // ROMAN
    case 368: // BAHTTEXT
        return true;
    default:
        return false;
    }
}

// The bytes of the tokens of the three value classes (ids 0x20-0x7F), by the id within its class
// (the table in FormulaTokens.h): BIFF8's and BIFF5's; 0 for one this reading does not know.
struct ClassedToken {
    // Sizes count the id byte itself. The second entry of the table, tFunc, is 3: the id and a
    // two-byte function number.
    uint8_t biff8, biff5;
};
// The sizes must agree with the offsets used by the readers below. A reference to one cell is 5
// bytes in BIFF8 (id, two-byte row, two-byte column) but 4 in BIFF5, whose column is one byte; an
// area is 9 against 7 for the same reason. A wrong size here shifts the start of each token after
// it.
constexpr ClassedToken kClassedTokens[32] = {
    {8, 8}, {3, 3},  {4, 4},  {5, 15},  {5, 4},  {9, 7},   {7, 7}, {7, 7}, // tArray .. tMemErr
    {7, 7}, {3, 3},  {5, 4},  {9, 7},   {5, 4},  {9, 7},   {0, 0}, {0, 0}, // tMemNoMem .. tAreaN
    {0, 0}, {0, 0},  {0, 0},  {0, 0},   {0, 0},  {0, 0},   {0, 0}, {0, 0}, // none
    {0, 0}, {7, 25}, {7, 18}, {11, 21}, {7, 18}, {11, 21}, {0, 0}, {0, 0}, // tNameX .. tAreaErr3d
};

// The format's built-in functions, by number: the arguments they take (a function of a fixed count
// is written as tFunc), whether their value is never a text nor a reference, and their names.
constexpr BuiltInFunction kBuiltInFunctions[] = {
    {0, 1, 30, true, "COUNT"},
    {1, 2, 3, false, "IF"},
    {2, 1, 1, true, "ISNA"},
    {3, 1, 1, true, "ISERROR"},
    {4, 1, 30, true, "SUM"},
    {5, 1, 30, true, "AVERAGE"},
    {6, 1, 30, true, "MIN"},
    {7, 1, 30, true, "MAX"},
    {8, 0, 1, true, "ROW"},
    {9, 0, 1, true, "COLUMN"},
    {10, 0, 0, true, "NA"},
    {11, 2, 30, true, "NPV"},
    {12, 1, 30, true, "STDEV"},
    {13, 1, 2, false, "DOLLAR"},
    {14, 2, 3, false, "FIXED"},
    {15, 1, 1, true, "SIN"},
    {16, 1, 1, true, "COS"},
    {17, 1, 1, true, "TAN"},
    {18, 1, 1, true, "ATAN"},
    {19, 0, 0, true, "PI"},
    {20, 1, 1, true, "SQRT"},
    {21, 1, 1, true, "EXP"},
    {22, 1, 1, true, "LN"},
    {23, 1, 1, true, "LOG10"},
    {24, 1, 1, true, "ABS"},
    {25, 1, 1, true, "INT"},
    {26, 1, 1, true, "SIGN"},
    {27, 2, 2, true, "ROUND"},
    {28, 2, 3, false, "LOOKUP"},
    {29, 2, 4, false, "INDEX"},
    {30, 2, 2, false, "REPT"},
    {31, 3, 3, false, "MID"},
    {32, 1, 1, true, "LEN"},
    {33, 1, 1, true, "VALUE"},
    {34, 0, 0, true, "TRUE"},
    {35, 0, 0, true, "FALSE"},
    {36, 1, 30, true, "AND"},
    {37, 1, 30, true, "OR"},
    {38, 1, 1, true, "NOT"},
    {39, 2, 2, true, "MOD"},
    {40, 3, 3, true, "DCOUNT"},
    {41, 3, 3, true, "DSUM"},
    {42, 3, 3, true, "DAVERAGE"},
    {43, 3, 3, true, "DMIN"},
    {44, 3, 3, true, "DMAX"},
    {45, 3, 3, true, "DSTDEV"},
    {46, 1, 30, true, "VAR"},
    {47, 3, 3, true, "DVAR"},
    {48, 2, 2, false, "TEXT"},
    {49, 1, 4, false, "LINEST"},
    {50, 1, 4, false, "TREND"},
    {51, 1, 4, false, "LOGEST"},
    {52, 1, 4, false, "GROWTH"},
    {56, 3, 5, true, "PV"},
    {57, 3, 5, true, "FV"},
    {58, 3, 5, true, "NPER"},
    {59, 3, 5, true, "PMT"},
    {60, 3, 6, true, "RATE"},
    {61, 3, 3, true, "MIRR"},
    {62, 1, 2, true, "IRR"},
    {63, 0, 0, true, "RAND"},
    {64, 2, 3, true, "MATCH"},
    {65, 3, 3, true, "DATE"},
    {66, 3, 3, true, "TIME"},
    {67, 1, 1, true, "DAY"},
    {68, 1, 1, true, "MONTH"},
    {69, 1, 1, true, "YEAR"},
    {70, 1, 2, true, "WEEKDAY"},
    {71, 1, 1, true, "HOUR"},
    {72, 1, 1, true, "MINUTE"},
    {73, 1, 1, true, "SECOND"},
    {74, 0, 0, true, "NOW"},
    {75, 1, 1, true, "AREAS"},
    {76, 1, 1, true, "ROWS"},
    {77, 1, 1, true, "COLUMNS"},
    {78, 3, 5, false, "OFFSET"},
    {82, 2, 3, true, "SEARCH"},
    {83, 1, 1, false, "TRANSPOSE"},
    {86, 1, 1, true, "TYPE"},
    {97, 2, 2, true, "ATAN2"},
    {98, 1, 1, true, "ASIN"},
    {99, 1, 1, true, "ACOS"},
    {100, 2, 30, false, "CHOOSE"},
    {101, 3, 4, false, "HLOOKUP"},
    {102, 3, 4, false, "VLOOKUP"},
    {105, 1, 1, true, "ISREF"},
    {109, 1, 2, true, "LOG"},
    {111, 1, 1, false, "CHAR"},
    {112, 1, 1, false, "LOWER"},
    {113, 1, 1, false, "UPPER"},
    {114, 1, 1, false, "PROPER"},
    {115, 1, 2, false, "LEFT"},
    {116, 1, 2, false, "RIGHT"},
    {117, 2, 2, true, "EXACT"},
    {118, 1, 1, false, "TRIM"},
    {119, 4, 4, false, "REPLACE"},
    {120, 3, 4, false, "SUBSTITUTE"},
    {121, 1, 1, true, "CODE"},
    {124, 2, 3, true, "FIND"},
    {125, 1, 2, false, "CELL"},
    {126, 1, 1, true, "ISERR"},
    {127, 1, 1, true, "ISTEXT"},
    {128, 1, 1, true, "ISNUMBER"},
    {129, 1, 1, true, "ISBLANK"},
    {130, 1, 1, false, "T"},
    {131, 1, 1, true, "N"},
    {140, 1, 1, true, "DATEVALUE"},
    {141, 1, 1, true, "TIMEVALUE"},
    {142, 3, 3, true, "SLN"},
    {143, 4, 4, true, "SYD"},
    {144, 4, 5, true, "DDB"},
    {148, 1, 2, false, "INDIRECT"},
    {162, 1, 1, false, "CLEAN"},
    {163, 1, 1, false, "MDETERM"},
    {164, 1, 1, false, "MINVERSE"},
    {165, 2, 2, false, "MMULT"},
    {167, 4, 6, false, "IPMT"},
    {168, 4, 6, false, "PPMT"},
    {169, 1, 30, true, "COUNTA"},
    {183, 1, 30, true, "PRODUCT"},
    {184, 1, 1, true, "FACT"},
    {189, 3, 3, false, "DPRODUCT"},
    {190, 1, 1, true, "ISNONTEXT"},
    {193, 1, 30, true, "STDEVP"},
    {194, 1, 30, true, "VARP"},
    {195, 3, 3, true, "DSTDEVP"},
    {196, 3, 3, true, "DVARP"},
    {197, 1, 2, true, "TRUNC"},
    {198, 1, 1, true, "ISLOGICAL"},
    {199, 3, 3, true, "DCOUNTA"},
    {204, 1, 2, false, "USDOLLAR"},
    {205, 2, 3, true, "FINDB"},
    {206, 2, 3, true, "SEARCHB"},
    {207, 4, 4, false, "REPLACEB"},
    {208, 1, 2, false, "LEFTB"},
    {209, 1, 2, false, "RIGHTB"},
    {210, 3, 3, false, "MIDB"},
    {211, 1, 1, true, "LENB"},
    {212, 2, 2, true, "ROUNDUP"},
    {213, 2, 2, true, "ROUNDDOWN"},
    {214, 1, 1, false, "ASC"},
    {215, 1, 1, false, "DBCS"},
    {216, 2, 3, true, "RANK"},
    {219, 2, 5, false, "ADDRESS"},
    {220, 2, 3, true, "DAYS360"},
    {221, 0, 0, true, "TODAY"},
    {222, 5, 7, true, "VDB"},
    {227, 1, 30, true, "MEDIAN"},
    {228, 1, 30, true, "SUMPRODUCT"},
    {229, 1, 1, true, "SINH"},
    {230, 1, 1, true, "COSH"},
    {231, 1, 1, true, "TANH"},
    {232, 1, 1, true, "ASINH"},
    {233, 1, 1, true, "ACOSH"},
    {234, 1, 1, true, "ATANH"},
    {235, 3, 3, false, "DGET"},
    {244, 1, 1, false, "INFO"},
    {247, 4, 5, true, "DB"},
    {252, 2, 2, false, "FREQUENCY"},
    {261, 1, 1, true, "ERROR.TYPE"},
    {269, 1, 30, true, "AVEDEV"},
    {270, 3, 5, true, "BETADIST"},
    {271, 1, 1, true, "GAMMALN"},
    {272, 3, 5, true, "BETAINV"},
    {273, 4, 4, true, "BINOMDIST"},
    {274, 2, 2, true, "CHIDIST"},
    {275, 2, 2, true, "CHIINV"},
    {276, 2, 2, true, "COMBIN"},
    {277, 3, 3, true, "CONFIDENCE"},
    {278, 3, 3, true, "CRITBINOM"},
    {279, 1, 1, true, "EVEN"},
    {280, 3, 3, true, "EXPONDIST"},
    {281, 3, 3, true, "FDIST"},
    {282, 3, 3, true, "FINV"},
    {283, 1, 1, true, "FISHER"},
    {284, 1, 1, true, "FISHERINV"},
    {285, 2, 2, true, "FLOOR"},
    {286, 4, 4, true, "GAMMADIST"},
    {287, 3, 3, true, "GAMMAINV"},
    {288, 2, 2, true, "CEILING"},
    {289, 4, 4, true, "HYPGEOMDIST"},
    {290, 3, 3, true, "LOGNORMDIST"},
    {291, 3, 3, true, "LOGINV"},
    {292, 3, 3, true, "NEGBINOMDIST"},
    {293, 4, 4, true, "NORMDIST"},
    {294, 1, 1, true, "NORMSDIST"},
    {295, 3, 3, true, "NORMINV"},
    {296, 1, 1, true, "NORMSINV"},
    {297, 3, 3, true, "STANDARDIZE"},
    {298, 1, 1, true, "ODD"},
    {299, 2, 2, true, "PERMUT"},
    {300, 3, 3, true, "POISSON"},
    {301, 3, 3, true, "TDIST"},
    {302, 4, 4, true, "WEIBULL"},
    {303, 2, 2, true, "SUMXMY2"},
    {304, 2, 2, true, "SUMX2MY2"},
    {305, 2, 2, true, "SUMX2PY2"},
    {306, 2, 2, true, "CHITEST"},
    {307, 2, 2, true, "CORREL"},
    {308, 2, 2, true, "COVAR"},
    {309, 3, 3, true, "FORECAST"},
    {310, 2, 2, true, "FTEST"},
    {311, 2, 2, true, "INTERCEPT"},
    {312, 2, 2, true, "PEARSON"},
    {313, 2, 2, true, "RSQ"},
    {314, 2, 2, true, "STEYX"},
    {315, 2, 2, true, "SLOPE"},
    {316, 4, 4, true, "TTEST"},
    {317, 3, 4, true, "PROB"},
    {318, 1, 30, true, "DEVSQ"},
    {319, 1, 30, true, "GEOMEAN"},
    {320, 1, 30, true, "HARMEAN"},
    {321, 1, 30, true, "SUMSQ"},
    {322, 1, 30, true, "KURT"},
    {323, 1, 30, true, "SKEW"},
    {324, 2, 3, true, "ZTEST"},
    {325, 2, 2, true, "LARGE"},
    {326, 2, 2, true, "SMALL"},
    {327, 2, 2, true, "QUARTILE"},
    {328, 2, 2, true, "PERCENTILE"},
    {329, 2, 3, true, "PERCENTRANK"},
    {330, 1, 30, true, "MODE"},
    {331, 2, 2, true, "TRIMMEAN"},
    {332, 2, 2, true, "TINV"},
    {336, 1, 30, false, "CONCATENATE"},
    {337, 2, 2, true, "POWER"},
    {342, 1, 1, true, "RADIANS"},
    {343, 1, 1, true, "DEGREES"},
    {344, 2, 30, true, "SUBTOTAL"},
    {345, 2, 3, true, "SUMIF"},
    {346, 2, 2, true, "COUNTIF"},
    {347, 1, 1, true, "COUNTBLANK"},
    {350, 4, 4, true, "ISPMT"},
    {351, 3, 3, true, "DATEDIF"},
    {354, 1, 2, false, "ROMAN"},
    {358, 2, 30, false, "GETPIVOTDATA"},
    {359, 1, 2, false, "HYPERLINK"},
    {360, 1, 1, false, "PHONETIC"},
    {361, 1, 30, true, "AVERAGEA"},
    {362, 1, 30, true, "MAXA"},
    {363, 1, 30, true, "MINA"},
    {364, 1, 30, true, "STDEVPA"},
    {365, 1, 30, true, "VARPA"},
    {366, 1, 30, true, "STDEVA"},
    {367, 1, 30, true, "VARA"},
    {368, 1, 1, false, "BAHTTEXT"},
    {379, 3, 30, false, "RTD"},
};

// Compares each entry with the one before it, so the loop starts at 1. The test is >=, so a number
// entered twice fails as well as one out of order.
constexpr bool SortedByNumber() {
    for (size_t i = 1; i < std::size(kBuiltInFunctions); ++i)
        if (kBuiltInFunctions[i - 1].number >= kBuiltInFunctions[i].number) return false;
    return true;
}
// FindBuiltInFunction does a binary search, which could miss entries of an unsorted table without
// any sign of it; a new row in the wrong place stops the build instead.
static_assert(SortedByNumber(), "the built-in functions are looked up by number");

// A cell address from its fields: BIFF8's row and column (with the flags), BIFF5's row (with the
// flags) and column.
CellAddress Address8(uint16_t row, uint16_t column) {
    // BIFF8 keeps the whole 16-bit row for the row number and puts both flags in the top bits of
    // the column field. A column field of 0x4003 is column 3, relative, with an absolute row;
    // 0xC003 makes both relative.
    CellAddress address;
    address.row = row;
    // Grid columns fit in one byte; the mask drops the flags and the bits between them and the
    // column.
    address.column = static_cast<uint8_t>(column & 0xFF);
    address.columnRelative = (column & 0x4000) != 0;
    address.rowRelative = (column & 0x8000) != 0;
    return address;
}

// BIFF5 has the same two flag bits, but in the row field, as its column is a single byte. That
// leaves 14 bits for the row, enough for rows 0 to 16,383: a row field of 0xC005 is row 5 with
// both the row and the column relative.
CellAddress Address5(uint16_t row, uint8_t column) {
    CellAddress address;
    address.row = row & 0x3FFF;
    address.column = column;
    address.columnRelative = (row & 0x4000) != 0;
    address.rowRelative = (row & 0x8000) != 0;
    return address;
}

} // namespace

// Gives the size of the token at `at`, id byte included, or 0 when the id is unknown, the layout
// is not one handled here, or the token runs past the end. The walks below rest on this: after a
// non-zero result they read the token's fields without further checks, and they stop at 0, because
// the start of the next token can't be found. `at` must be less than tokens.size(), as the id is
// read at once.
size_t TokenBytes(std::string_view tokens, size_t at, bool biff8) {
    const uint8_t id = static_cast<uint8_t>(tokens[at]);
    // Counts the id byte too, so it compares directly with the sizes below.
    const size_t left = tokens.size() - at;
    size_t bytes = 0;
    // This range test comes first so that only classed ids index the table; the mask then removes
    // the class, and the three variants of a token share one entry.
    if (id >= token::kFirstClassed && id < token::kClassedEnd) {
        const ClassedToken& classed = kClassedTokens[id & token::kClassMask];
        bytes = biff8 ? classed.biff8 : classed.biff5;
        if (bytes == 0) return 0;
    } else if (id == token::kExp || id == token::kTable) {
        // The id and four bytes of operand, in both formats.
        bytes = 5;
    } else if (id >= token::kAdd && id <= token::kMissingArgument) { // the operators, tParen, tMissArg
        bytes = 1;
    } else if (id == token::kString) {
        // The length byte has to be there before it is read. The final comparison with `left`
        // comes too late to guard the reads made while the size is being worked out.
        if (left < 2) return 0;
        // The cast to uint8_t matters: where char is signed, a length of 200 would otherwise
        // become negative and then a huge size_t.
        const size_t characters = static_cast<uint8_t>(tokens[at + 1]);
        if (!biff8) {
            // BIFF5 strings have one byte for each character and no options byte: 5 characters
            // make 2 + 5 = 7 bytes.
            bytes = 2 + characters;
        } else {
            if (left < 3) return 0;
            const uint8_t options = static_cast<uint8_t>(tokens[at + 2]);
            // Any other option bit means a layout whose length isn't worked out here, so the token
            // counts as unknown.
            if (options & ~kHighBytes) return 0;
            // Five characters take 3 + 5 = 8 bytes when stored in one byte each, and 3 + 10 = 13
            // with kHighBytes set.
            bytes = 3 + characters * ((options & kHighBytes) ? 2 : 1);
        }
    } else if (id == token::kAttribute) {
        // The options byte and the two-byte word after it are read below, so all four bytes must
        // be present first.
        if (left < 4) return 0;
        bytes = 4;
        // With this bit the token is followed by a table of two-byte entries, one more than the
        // word at offset 2 says. A word of 3 gives 4 + 2 * (3 + 1) = 12 bytes. Taking only the
        // first four would make the walk read the table as tokens.
        if (static_cast<uint8_t>(tokens[at + 1]) & token::kAttributeChoose)
            bytes += 2 * (static_cast<size_t>(U16(tokens, at + 2)) + 1);
    } else if (id == token::kError || id == token::kBoolean) {
        bytes = 2;
    } else if (id == token::kInteger) {
        bytes = 3;
    } else if (id == token::kNumber) {
        // The id and an eight-byte floating-point number.
        bytes = 9;
    } else {
        return 0;
    }
    // A token cut off by the end of the data is reported just like an unknown one, so a non-zero
    // result also promises that the whole token is present.
    return bytes <= left ? bytes : 0;
}

// `at` is the offset of the address itself, not of the token: for a plain cell reference it is one
// past the id. Reads four bytes in BIFF8 and three in BIFF5 without checking that they exist, so
// the token must have passed TokenBytes before.
CellAddress ReadCellAddress(std::string_view tokens, size_t at, bool biff8) {
    return biff8 ? Address8(U16(tokens, at), U16(tokens, at + 2))
                 : Address5(U16(tokens, at), static_cast<uint8_t>(tokens[at + 2]));
}

// An area is stored as both rows and then both columns, not as two cell addresses in a row, so
// ReadCellAddress can't be used twice instead. It takes eight bytes in BIFF8 and six in BIFF5,
// again unchecked. The corners are given as they are written; they are not put in order.
void ReadAreaAddress(std::string_view tokens, size_t at, bool biff8, CellAddress& first, CellAddress& last) {
    if (biff8) {
        // Each corner's flags are in its own column field, so the first row has to be paired with
        // the first column field and the last row with the last.
        first = Address8(U16(tokens, at), U16(tokens, at + 4));
        last = Address8(U16(tokens, at + 2), U16(tokens, at + 6));
    } else {
        // Rows at 0 and 2 as in BIFF8, but one-byte columns at 4 and 5; here the flags come with
        // the rows.
        first = Address5(U16(tokens, at), static_cast<uint8_t>(tokens[at + 4]));
        last = Address5(U16(tokens, at + 2), static_cast<uint8_t>(tokens[at + 5]));
    }
}

// The result points into the static table, so it stays valid and nobody frees it. Null means that
// the number is not in the table.
const BuiltInFunction* FindBuiltInFunction(uint16_t number) {
    const auto* end = std::end(kBuiltInFunctions);
    const auto* found = std::lower_bound(std::begin(kBuiltInFunctions), end, number,
                                         [](const BuiltInFunction& f, uint16_t n) { return f.number < n; });
    // lower_bound gives the first entry not below `number`, which need not be equal to it: 53
    // lands on the entry for 56 and gives null. A number above the last entry gives `end`, which
    // must be ruled out before it is dereferenced.
    return found != end && found->number == number ? found : nullptr;
}

// Tokens are in postfix order, so the operation that gives the result stands last. The walk finds
// where that token starts, which can't be done from the end because sizes are known only from the
// front. True is a firm answer; false means only "not certain". IF with a text in each branch
// gives false, as its last token is the function IF, and so does a text in parentheses, as its
// last token is tParen.
bool ExpressionGivesOnlyText(std::string_view tokens, bool biff8) {
    // tokens.size() stands for "no value token found yet"; no token can start there.
    size_t at = 0, last = tokens.size();
    while (at < tokens.size()) {
        const size_t bytes = TokenBytes(tokens, at, biff8);
        // Without this token's size the rest can't be split, so nothing certain can be said.
        if (bytes == 0) return false;
        // A tAttr is no value of its own (it marks IF's jumps, a space, a volatile function), but
        // for the SUM of one argument, whose value is a number: the token before it gives the value.
        if (static_cast<uint8_t>(tokens[at]) != token::kAttribute ||
            (static_cast<uint8_t>(tokens[at + 1]) & token::kAttributeSum))
            last = at;
        at += bytes;
    }
    // Reached by an empty expression and by one of nothing but skipped tAttr tokens; reading
    // tokens[last] would then be out of range.
    if (last == tokens.size()) return false;
    const uint8_t id = static_cast<uint8_t>(tokens[last]);
    if (id == token::kString || id == token::kConcat) return true;
    if (id < token::kFirstClassed || id >= token::kClassedEnd) return false;
    uint16_t function = 0;
    // A tFunc has its function number right after the id; a tFuncVar has the argument count in
    // between, so its number is one byte further on.
    if ((id & token::kClassMask) == token::kFunction)
        function = U16(tokens, last + 1);
    else if ((id & token::kClassMask) == token::kFunctionVar)
        function = U16(tokens, last + 2);
    else
        return false;
    return (function & token::kMacroFunction) == 0 && IsTextFunction(function);
}

namespace {

// Built-in functions whose value is a boolean (or an error) whatever their arguments.
bool IsBooleanFunction(uint16_t function) {
    // ResultKinds asks this only for functions whose givesNoText is true, so adding a number here
    // has no effect unless its entry in kBuiltInFunctions has that too.
    switch (function) {
    case 2: // ISNA
    case 3: // ISERROR
    case function::kTrue:
    case function::kFalse:
    case function::kAnd:
    case function::kOr:
    case function::kNot:
    case 105: // ISREF
    case function::kExact:
    case 126: // ISERR
    case 127: // ISTEXT
    case 128: // ISNUMBER
    case 129: // ISBLANK
    case 190: // ISNONTEXT
    case 198: // ISLOGICAL
        return true;
    default:
        return false;
    }
}

// The kinds of value an expression can give, as bits.
constexpr uint8_t kCanBeText = 1, kCanBeBoolean = 2, kCanBeAny = kCanBeText | kCanBeBoolean;

// The kinds of value that the expression `tokens` can give: kCanBeText for a text (or a
// reference, whose cell can hold one), kCanBeBoolean for a boolean; numbers and errors are no
// bit. Whatever cannot be followed can be either.
uint8_t ResultKinds(std::string_view tokens, bool biff8) {
    // The kinds the evaluation stack can hold, token by token.
    std::vector<uint8_t> stack;
    // Moves the top `count` entries into `arguments` in the order they were pushed, so
    // arguments[0] is the first argument. With too few entries it changes nothing and returns
    // false, which each caller takes as a malformed expression. A count of 0 succeeds and leaves
    // `arguments` empty.
    const auto pop = [&stack](size_t count, std::vector<uint8_t>& arguments) {
        if (stack.size() < count) return false;
        const auto first = stack.end() - static_cast<std::ptrdiff_t>(count);
        // The copy must come before the erase, which invalidates `first`.
        arguments.assign(first, stack.end());
        stack.erase(first, stack.end());
        return true;
    };
    // Shared by all the pops to reuse its storage; each successful pop replaces the contents.
    std::vector<uint8_t> arguments;
    // `bytes` is set at the top of the body and added in the loop header, so the `continue` after
    // a classed token still moves on to the next one.
    for (size_t at = 0, bytes = 0; at < tokens.size(); at += bytes) {
        bytes = TokenBytes(tokens, at, biff8);
        if (bytes == 0) return kCanBeAny;
        const uint8_t id = static_cast<uint8_t>(tokens[at]);
        // No upper bound is needed: TokenBytes gives 0 for ids past the three classes, and the
        // loop has returned by then.
        if (id >= token::kFirstClassed) {
            switch (id & token::kClassMask) {
            case token::kFunction:
            case token::kFunctionVar: {
                const bool fixed = (id & token::kClassMask) == token::kFunction;
                const uint16_t number = U16(tokens, at + (fixed ? 1 : 2));
                // A null entry does not end the walk for a tFuncVar: its own count still tells how
                // much to pop, and the result is taken as able to be anything.
                const BuiltInFunction* function =
                    (number & token::kMacroFunction) ? nullptr : FindBuiltInFunction(number);
                size_t count = 0;
                if (fixed) {
                    // A tFunc does not store its argument count, so it has to come from the table.
                    // ROUND (2 to 2) pops two entries; SUM (1 to 30) written as a tFunc would
                    // leave the count open and the stack unknown.
                    if (!function || function->minArguments != function->maxArguments) return kCanBeAny;
                    count = function->minArguments;
                } else {
                    // The count shares its byte with the kPrompt flag, which would otherwise be
                    // added to the number of entries to pop.
                    count = static_cast<uint8_t>(tokens[at + 1]) & ~token::kPrompt;
                }
                if (!pop(count, arguments)) return kCanBeAny;
                // The cautious answer, which stays for unknown functions and for those such as
                // INDEX that can return whatever a cell holds.
                uint8_t kinds = kCanBeAny;
                if (function && (number == function::kIf || number == function::kChoose) &&
                    !arguments.empty()) {
                    // The value is one of the branches (IF's condition, CHOOSE's index are not).
                    kinds = 0;
                    for (size_t i = 1; i < arguments.size(); ++i)
                        kinds |= arguments[i];
                } else if (function && function->givesNoText) {
                    // What is left once text is excluded is a boolean or a number: ISNA gives
                    // kCanBeBoolean, SUM gives 0.
                    kinds = IsBooleanFunction(number) ? kCanBeBoolean : 0;
                } else if (function && IsTextFunction(number)) {
                    kinds = kCanBeText;
                }
                stack.push_back(kinds);
                break;
            }
            case token::kRefError:
            case token::kAreaError:
            case token::kRefError3d:
            case token::kAreaError3d:
                // An error has no bit, but it still takes up a place on the stack as an operand.
                stack.push_back(0); // #REF!
                break;
            case token::kMemArea:
            case token::kMemError:
            case token::kMemNoMemory:
            case token::kMemFunction:
                // Pushing here as well would count the same reference twice and leave one entry
                // too many at the end.
                break; // the tokens that follow give the reference
            default:   // tArray, tName, tNameX and the references
                // A referenced cell or a name can hold any kind of value, and it isn't looked up
                // here.
                stack.push_back(kCanBeAny);
                break;
            }
            continue;
        }
        switch (id) {
        case token::kString:
            stack.push_back(kCanBeText);
            break;
        case token::kBoolean:
            stack.push_back(kCanBeBoolean);
            break;
        case token::kError:
        case token::kInteger:
        case token::kNumber:
        case token::kMissingArgument:
            // A missing argument must be pushed too, as it is included in the function's count:
            // ROUND(A1,) still pops two entries.
            stack.push_back(0);
            break;
        case token::kParen:
            // Parentheses do not change the value, so the entry below stays as it is.
            break;
        case token::kPlus: // a unary plus leaves its operand as it is
            if (stack.empty()) return kCanBeAny;
            break;
        case token::kMinus:
        case token::kPercent:
            if (!pop(1, arguments)) return kCanBeAny;
            // Negation and percent give a number or an error whatever they are applied to, even a
            // text or a boolean.
            stack.push_back(0);
            break;
        case token::kConcat:
            if (!pop(2, arguments)) return kCanBeAny;
            stack.push_back(kCanBeText);
            break;
        case token::kIntersect:
        case token::kUnion:
        case token::kRange:
            if (!pop(2, arguments)) return kCanBeAny;
            // These three combine references into a reference, whose cells can hold anything.
            stack.push_back(kCanBeAny);
            break;
        case token::kAttribute:
            if (static_cast<uint8_t>(tokens[at + 1]) & token::kAttributeSum) {
                // This form of tAttr is a SUM of one argument, so it replaces the top entry with a
                // number. The other forms leave the stack alone.
                if (!pop(1, arguments)) return kCanBeAny;
                stack.push_back(0);
            }
            break;
        default:
            // The range also spans kConcat, which has its own case above and so doesn't get here.
            if (id >= token::kAdd && id <= token::kNotEqual) { // arithmetic and comparisons
                if (!pop(2, arguments)) return kCanBeAny;
                // The comparisons are the top part of this range, from kLess on; the ids below it
                // are arithmetic and give a number or an error.
                stack.push_back(id >= token::kLess ? kCanBeBoolean : 0);
                break;
            }
            return kCanBeAny; // tExp, tTbl (their expression is elsewhere) and tokens this reading does not
                              // know
        }
    }
    // A well-formed expression leaves exactly one entry. None (an empty expression) or several
    // mean that the walk did not follow it, so the answer is the cautious one. For 1&TRUE the
    // stack goes 0, then 0 and kCanBeBoolean, then kCanBeText alone, which is returned.
    return stack.size() != 1 ? kCanBeAny : stack.back();
}

} // namespace

// Here false is the firm answer, the reverse of ExpressionGivesOnlyText: a true may just mean that
// the expression couldn't be followed. A1+1 gives false, while A1 alone gives true because the
// cell may hold a text.
bool CanGiveText(std::string_view tokens, bool biff8) {
    return (ResultKinds(tokens, biff8) & kCanBeText) != 0;
}

// As with CanGiveText, only false is certain. A1=1 gives true and A1&"x" gives false. Each of the
// two functions walks the tokens anew.
bool CanGiveBoolean(std::string_view tokens, bool biff8) {
    return (ResultKinds(tokens, biff8) & kCanBeBoolean) != 0;
}

} // namespace workbook::biff
