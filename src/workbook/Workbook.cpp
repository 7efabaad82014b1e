// Excel 97-2003 workbooks read through FreeXL.
#include "Workbook.h"

#include <freexl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Util/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace workbook {

namespace {

uint64_t Key(int row, int column) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(column);
}

[[noreturn]] void Fail(const std::string& message) {
    RaiseError(CString(message));
}

std::string TrimBlanks(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// Strict decimal number: optional sign, digits with an optional point and fraction, optional
// exponent; nothing else (no hexadecimal, no infinity, no "nan").
bool ParseNumber(const std::string& text, double& value) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
            ++j, ++expDigits;
        if (expDigits == 0) return false;
        i = j;
    }
    if (i != t.size()) return false;
    errno = 0;
    value = std::strtod(t.c_str(), nullptr);
    return std::isfinite(value);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Subject(const std::string& where) {
    return where.empty() ? std::string("the value") : where;
}

// Unicode code points U+0080..U+009F and above U+00FF that Windows-1252 holds in 0x80..0x9F.
int Windows1252Byte(uint32_t cp) {
    static const uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (high[i] == cp) return 0x80 + i;
    return -1;
}

std::string FreeXLReason(int rc) {
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file does not exist or cannot be read";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "there is not enough memory to read it";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return "it is not an Excel 97-2003 workbook (.xls)";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_INVALID_BOF:
        return "it holds no Excel 97-2003 workbook";
    default:
        return "the file is damaged or not an Excel 97-2003 workbook (FreeXL error " + std::to_string(rc) +
               ")";
    }
}

// Closes a FreeXL handle on every way out.
struct HandleCloser {
    const void* handle = nullptr;
    ~HandleCloser() {
        if (handle) freexl_close(handle);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// CellValue

CellValue CellValue::Number(double value) {
    CellValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

CellValue CellValue::Text(std::string text) {
    CellValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

std::string CellValue::AsText() const {
    switch (kind_) {
    case Kind::Empty:
        return std::string();
    case Kind::Text:
        return text_;
    case Kind::Number:
        break;
    }
    if (number_ == 0.0) return "0"; // also -0
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", number_);
    return buffer;
}

double CellValue::AsDouble(const std::string& where) const {
    switch (kind_) {
    case Kind::Empty:
        return 0.0;
    case Kind::Number:
        return number_;
    case Kind::Text:
        break;
    }
    double value = 0.0;
    if (!ParseNumber(text_, value))
        Fail(Subject(where) + " holds " + Quoted(text_) + ", which is not a number");
    return value;
}

int32_t CellValue::AsLong(const std::string& where) const {
    const double value = AsDouble(where);
    const double rounded = std::nearbyint(value); // half to even in the default rounding mode
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        Fail(Subject(where) + " holds " + AsText() + ", which is too large for a whole number");
    return static_cast<int32_t>(rounded);
}

// ---------------------------------------------------------------------------------------------
// Names of cells

std::string CellName(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

namespace {

bool ParseCellName(const std::string& name, int& row, int& column) {
    size_t i = 0;
    if (i < name.size() && name[i] == '$') ++i;
    column = 0;
    size_t letters = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
        ++i;
        if (++letters > 3) return false;
    }
    if (letters == 0) return false;
    if (i < name.size() && name[i] == '$') ++i;
    row = 0;
    size_t digits = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
        row = row * 10 + (name[i] - '0');
        ++i;
        if (++digits > 7) return false;
    }
    return digits > 0 && row > 0 && i == name.size();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CellArray

CellArray::CellArray(std::string sheetName, int firstRow, int firstColumn, int rows, int columns)
    : sheetName_(std::move(sheetName)), firstRow_(firstRow), firstColumn_(firstColumn), rows_(rows),
      columns_(columns) {}

const CellValue& CellArray::At(int row, int column) const {
    static const CellValue empty;
    if (row < 1 || column < 1 || row > rows_ || column > columns_) return empty;
    auto it = cells_.find(Key(row, column));
    return it == cells_.end() ? empty : it->second;
}

void CellArray::Set(int row, int column, CellValue value) {
    if (row < 1 || column < 1 || row > rows_ || column > columns_) return;
    if (value.IsEmpty())
        cells_.erase(Key(row, column));
    else
        cells_[Key(row, column)] = std::move(value);
}

std::string CellArray::Describe(int row, int column) const {
    return "cell " + CellName(firstRow_ + row - 1, firstColumn_ + column - 1) + " of the worksheet " +
           Quoted(sheetName_);
}

double CellArray::Double(int row, int column) const {
    return At(row, column).AsDouble(Describe(row, column));
}

int32_t CellArray::Long(int row, int column) const {
    return At(row, column).AsLong(Describe(row, column));
}

// ---------------------------------------------------------------------------------------------
// Worksheet

Worksheet::Worksheet(std::string name, std::unordered_map<uint64_t, CellValue> cells)
    : name_(std::move(name)), cells_(std::move(cells)) {
    bool any = false;
    for (const auto& [key, value] : cells_) {
        const int row = static_cast<int>(key >> 32);
        const int column = static_cast<int>(key & 0xFFFFFFFFu);
        if (!any) {
            firstRow_ = lastRow_ = row;
            firstColumn_ = lastColumn_ = column;
            any = true;
            continue;
        }
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
        firstColumn_ = std::min(firstColumn_, column);
        lastColumn_ = std::max(lastColumn_, column);
    }
    if (!any) {
        firstRow_ = lastRow_ = firstColumn_ = lastColumn_ = 1;
    }
}

CellValue Worksheet::Cell(int row, int column) const {
    auto it = cells_.find(Key(row, column));
    return it == cells_.end() ? CellValue() : it->second;
}

CellValue Worksheet::Cell(const std::string& a1Name) const {
    int row = 0, column = 0;
    if (!ParseCellName(a1Name, row, column)) Fail("\"" + a1Name + "\" is not the name of a cell");
    return Cell(row, column);
}

UsedRangeValue Worksheet::UsedRange() const {
    UsedRangeValue result;
    const int rows = lastRow_ - firstRow_ + 1;
    const int columns = lastColumn_ - firstColumn_ + 1;
    if (rows == 1 && columns == 1) {
        result.Single = Cell(firstRow_, firstColumn_);
        result.SingleName = CellName(firstRow_, firstColumn_);
        result.SingleDescription = "cell " + result.SingleName + " of the worksheet " + Quoted(name_);
        return result;
    }
    result.IsArray = true;
    result.Array = CellArray(name_, firstRow_, firstColumn_, rows, columns);
    for (const auto& [key, value] : cells_) {
        const int row = static_cast<int>(key >> 32);
        const int column = static_cast<int>(key & 0xFFFFFFFFu);
        result.Array.Set(row - firstRow_ + 1, column - firstColumn_ + 1, value);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Workbook

std::unique_ptr<Workbook> Workbook::Open(const std::string& path) {
    const std::string failure = "unable to open the workbook " + path + ": ";
    const std::string resolved = platform::ResolvePath(path);

    // Look at the file's signature first: FreeXL reads only the compound-document (.xls) form
    // and would report other files by an error number alone.
    {
        platform::File file;
        if (!file.Open(resolved, platform::Access::Read, platform::Disposition::OpenExisting))
            Fail(failure + "the file does not exist or cannot be read (" +
                 platform::ErrorText(file.LastError()) + ")");
        unsigned char head[8] = {};
        const int64_t got = file.Read(head, sizeof head);
        static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (got >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4)
            Fail(failure +
                 "it is an Excel 2007 or later workbook; save it as an Excel 97-2003 workbook (.xls)");
        if (got != 8 || std::memcmp(head, compound, 8) != 0)
            Fail(failure + "it is not an Excel 97-2003 workbook (.xls)");
    }

    HandleCloser closer;
    int rc = freexl_open(resolved.c_str(), &closer.handle);
    if (rc != FREEXL_OK) Fail(failure + FreeXLReason(rc));

    unsigned int info = 0;
    if (freexl_get_info(closer.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        Fail(failure + "the workbook is protected by a password");
    unsigned int sheetCount = 0;
    rc = freexl_get_info(closer.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK) Fail(failure + FreeXLReason(rc));

    std::unique_ptr<Workbook> book(new Workbook(path));
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* utf8Name = nullptr;
        rc = freexl_get_worksheet_name(closer.handle, static_cast<unsigned short>(s), &utf8Name);
        if (rc == FREEXL_OK)
            rc = freexl_select_active_worksheet(closer.handle, static_cast<unsigned short>(s));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(closer.handle, &rows, &columns);
        if (rc != FREEXL_OK) Fail(failure + FreeXLReason(rc));

        std::unordered_map<uint64_t, CellValue> cells;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                rc = freexl_get_cell_value(closer.handle, r, c, &cell);
                if (rc != FREEXL_OK) Fail(failure + FreeXLReason(rc));
                CellValue value;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    value = CellValue::Number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = CellValue::Number(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // Dates and times come as ISO text ("2004-02-03"); the reports' dates are
                    // never read as numbers.
                    value = CellValue::Text(
                        Utf8ToWindows1252(cell.value.text_value ? cell.value.text_value : ""));
                    break;
                default:
                    continue;
                }
                cells.emplace(Key(static_cast<int>(r) + 1, c + 1), std::move(value));
            }
        }
        book->sheets_.push_back(
            std::make_unique<Worksheet>(Utf8ToWindows1252(utf8Name ? utf8Name : ""), std::move(cells)));
    }
    return book;
}

const Worksheet& Workbook::Item(int index) const {
    if (index < 1 || index > Count())
        Fail("the workbook " + path_ + " has no worksheet number " + std::to_string(index));
    return *sheets_[static_cast<size_t>(index - 1)];
}

const Worksheet* Workbook::FindByName(const std::string& name) const {
    auto lower = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string wanted = lower(name);
    for (int i = Count(); i >= 1; --i)
        if (lower(sheets_[static_cast<size_t>(i - 1)]->Name()) == wanted)
            return sheets_[static_cast<size_t>(i - 1)].get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

std::string Utf8ToWindows1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        const int byte = Windows1252Byte(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

} // namespace workbook
