// The formula results, booleans and error values of an .xls workbook stream (the record layouts
// are the table in BiffCells.h).
#include "BiffCells.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Util/Windows1252.h"

namespace workbook::biff {

namespace {

// Integers at `at`, little-endian; the caller has checked that the bytes are there.
uint16_t U16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t U32(std::string_view bytes, size_t at) {
    return U16(bytes, at) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

struct Record {
    uint16_t id = 0;
    std::string_view body;
};

// The record at `at`, and `at` moved past it; false when its header or body reaches past the end.
bool NextRecord(std::string_view stream, size_t& at, Record& record) {
    if (at > stream.size() || stream.size() - at < kHeaderBytes) return false;
    const uint16_t length = U16(stream, at + 2);
    if (stream.size() - at - kHeaderBytes < length) return false;
    record.id = U16(stream, at);
    record.body = stream.substr(at + kHeaderBytes, length);
    at += kHeaderBytes + length;
    return true;
}

bool IsErrorCode(uint8_t code) {
    return ErrorCodeText(code).has_value();
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 code units as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Appends the characters of `part` (Latin-1 bytes, or UTF-16LE units when `options` has
// kHighBytes) to `units`, which may take `count` in all; false when the part does not end on a
// character or holds more than are left.
bool TakeCharacters(std::string_view part, uint8_t options, size_t count, std::u16string& units) {
    const size_t width = (options & kHighBytes) ? 2 : 1;
    if (part.size() % width != 0 || part.size() / width > count - units.size()) return false;
    for (size_t i = 0; i < part.size(); i += width)
        units.push_back(width == 1 ? static_cast<unsigned char>(part[i]) : U16(part, i));
    return true;
}

// A BIFF8 text of `count` characters that begins in the STRING record's `first` part (after its
// options byte `options`) and goes on in the CONTINUE records' `rest`. The format opens each
// CONTINUE with an options byte of its own (Excel and LibreOffice write it so); Gnumeric writes
// the characters alone, in the first part's width. The text is taken in the first form that fills
// the records exactly.
std::optional<std::string> Biff8Text(size_t count, uint8_t options, std::string_view first,
                                     const std::vector<std::string_view>& rest) {
    if (options & ~kHighBytes) return std::nullopt;
    std::u16string units;
    bool filled = TakeCharacters(first, options, count, units);
    for (size_t i = 0; filled && i < rest.size(); ++i) {
        const std::string_view part = rest[i];
        const uint8_t partOptions = part.empty() ? 0xFF : static_cast<uint8_t>(part[0]);
        filled = !(partOptions & ~kHighBytes) && TakeCharacters(part.substr(1), partOptions, count, units);
    }
    if (filled && units.size() == count) return Utf16ToUtf8(units);

    std::string joined(first);
    for (std::string_view part : rest)
        joined.append(part);
    units.clear();
    if (TakeCharacters(joined, options, count, units) && units.size() == count) return Utf16ToUtf8(units);
    return std::nullopt;
}

// A BIFF5 text of `count` bytes in the workbook's code page, as UTF-8: Windows-1252 through the
// program's table, another code page only when every byte is ASCII (the same in all of them).
std::optional<std::string> Biff5Text(size_t count, std::string_view first,
                                     const std::vector<std::string_view>& rest, uint16_t codePage) {
    std::string bytes(first);
    for (std::string_view part : rest)
        bytes.append(part);
    if (bytes.size() != count) return std::nullopt;
    if (codePage == 1252) return Windows1252ToUtf8(bytes);
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return bytes;
}

// The cell's row and column; false when the body is shorter than `minBytes` or the column lies
// beyond the grid.
bool CellPlace(std::string_view body, size_t minBytes, ResultCell& cell) {
    if (body.size() < minBytes) return false;
    cell.row = U16(body, kCellRowAt);
    cell.column = U16(body, kCellColumnAt);
    return cell.column < kColumns;
}

// A FORMULA record's cached result; false when the record is cut short or the result is none the
// format defines. A text result is left empty for its STRING record (`needsText`).
bool FormulaCell(std::string_view body, ResultCell& cell, bool& needsText) {
    if (!CellPlace(body, kFormulaExpressionAt, cell) ||
        body.size() - kFormulaExpressionAt < U16(body, kFormulaSizeAt))
        return false;
    cell.fromFormula = true;
    needsText = false;
    const std::string_view result = body.substr(kFormulaResultAt, 8);
    if (static_cast<unsigned char>(result[6]) != 0xFF || static_cast<unsigned char>(result[7]) != 0xFF) {
        uint64_t bits = U32(result, 0) | static_cast<uint64_t>(U32(result, 4)) << 32;
        std::memcpy(&cell.number, &bits, sizeof cell.number);
        cell.kind = ResultCell::Kind::Number;
        return std::isfinite(cell.number);
    }
    const uint8_t value = static_cast<uint8_t>(result[2]);
    switch (static_cast<uint8_t>(result[0])) {
    case kResultText:
        cell.kind = ResultCell::Kind::Text;
        needsText = true;
        return true;
    case kResultEmptyText:
        cell.kind = ResultCell::Kind::Text;
        return true;
    case kResultBoolean:
        cell.kind = ResultCell::Kind::Boolean;
        cell.boolean = value == 1;
        return value <= 1;
    case kResultError:
        cell.kind = ResultCell::Kind::Error;
        cell.error = value;
        return IsErrorCode(value);
    default:
        return false;
    }
}

bool BoolErrCell(std::string_view body, ResultCell& cell) {
    if (!CellPlace(body, kBoolErrBytes, cell)) return false;
    const uint8_t value = static_cast<uint8_t>(body[kBoolErrValueAt]);
    switch (static_cast<uint8_t>(body[kBoolErrIsErrorAt])) {
    case 0:
        cell.kind = ResultCell::Kind::Boolean;
        cell.boolean = value == 1;
        return value <= 1;
    case 1:
        cell.kind = ResultCell::Kind::Error;
        cell.error = value;
        return IsErrorCode(value);
    default:
        return false;
    }
}

bool IsBof(const Record& record, uint16_t version) {
    return record.id == kBof && record.body.size() >= kBofMinBytes &&
           U16(record.body, kBofVersionAt) == version;
}

// The result cells of the sheet whose substream begins at `at`.
std::optional<std::vector<ResultCell>> ReadSheet(std::string_view stream, size_t at, uint16_t version,
                                                 uint16_t codePage) {
    Record record;
    if (!NextRecord(stream, at, record) || !IsBof(record, version)) return std::nullopt;
    std::vector<ResultCell> cells;
    std::unordered_set<uint32_t> places;
    bool needsText = false; // the last cell waits for its STRING record
    for (int depth = 1; depth > 0;) {
        if (!NextRecord(stream, at, record)) return std::nullopt;
        if (record.id == kBof || record.id == kEof) {
            if (needsText) return std::nullopt;
            depth += record.id == kBof ? 1 : -1;
            continue;
        }
        if (depth > 1) continue; // an embedded chart's records
        switch (record.id) {
        case kFormula:
        case kBoolErr: {
            ResultCell cell;
            if (needsText) return std::nullopt;
            const bool read = record.id == kFormula ? FormulaCell(record.body, cell, needsText)
                                                    : BoolErrCell(record.body, cell);
            if (!read || !places.insert(cell.row << 8 | cell.column).second) return std::nullopt;
            cells.push_back(std::move(cell));
            break;
        }
        case kString: {
            const std::string_view body = record.body;
            const size_t textAt = version == kBiff8 ? kStringOptionsAt + 1 : kStringOptionsAt;
            if (!needsText || body.size() < textAt) return std::nullopt;
            std::vector<std::string_view> rest;
            Record part;
            for (size_t next = at; NextRecord(stream, next, part) && part.id == kContinue; at = next)
                rest.push_back(part.body);
            const size_t count = U16(body, kStringLengthAt);
            std::optional<std::string> text =
                version == kBiff8 ? Biff8Text(count, static_cast<uint8_t>(body[kStringOptionsAt]),
                                              body.substr(textAt), rest)
                                  : Biff5Text(count, body.substr(textAt), rest, codePage);
            if (!text) return std::nullopt;
            cells.back().text = std::move(*text);
            needsText = false;
            break;
        }
        case kSharedFormula:
        case kSharedFormulaBiff5:
        case kArray:
        case kTable:
            break; // a formula's own records, before its STRING record
        default:
            if (needsText) return std::nullopt;
            break;
        }
    }
    return cells;
}

} // namespace

std::optional<std::string_view> ErrorCodeText(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return std::nullopt;
    }
}

uint16_t StreamVersion(std::string_view stream) {
    size_t at = 0;
    Record record;
    if (!NextRecord(stream, at, record) || record.id != kBof || record.body.size() < kBofMinBytes ||
        U16(record.body, kBofTypeAt) != kGlobals)
        return 0;
    return U16(record.body, kBofVersionAt);
}

std::optional<ResultCells> ReadResultCells(std::string_view stream) {
    ResultCells result;
    result.version = StreamVersion(stream);
    if (result.version != kBiff8 && result.version != kBiff5) return std::nullopt;
    size_t at = 0;
    Record record;
    NextRecord(stream, at, record); // the globals' BOF

    uint16_t codePage = 1252; // the ANSI code page, when the workbook names none
    std::vector<uint32_t> positions;
    for (;;) {
        if (!NextRecord(stream, at, record) || record.id == kBof) return std::nullopt;
        if (record.id == kEof) break;
        if (record.id == kBoundSheet) {
            if (record.body.size() < kBoundSheetMinBytes) return std::nullopt;
            positions.push_back(U32(record.body, kBoundSheetPositionAt));
        } else if (record.id == kCodePage) {
            if (record.body.size() < 2) return std::nullopt;
            codePage = U16(record.body, 0);
        }
    }
    for (uint32_t position : positions) {
        std::optional<std::vector<ResultCell>> sheet = ReadSheet(stream, position, result.version, codePage);
        if (!sheet) return std::nullopt;
        result.sheets.push_back(std::move(*sheet));
    }
    return result;
}

} // namespace workbook::biff
