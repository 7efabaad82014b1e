// Frames of the workbook reader's answer: written by the reader program, read by the workbook
// layer (the layout is the table in ReaderAnswer.h).
#include "ReaderAnswer.h"

#include <cmath>
#include <cstring>

#include "Util/Windows1252.h"

namespace workbook::answer {

namespace {

void PutUint32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetUint32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void PutUint64(std::string& out, uint64_t value) {
    PutUint32(out, static_cast<uint32_t>(value));
    PutUint32(out, static_cast<uint32_t>(value >> 32));
}

uint64_t GetUint64(std::string_view bytes, size_t at) {
    return GetUint32(bytes, at) | (static_cast<uint64_t>(GetUint32(bytes, at + 4)) << 32);
}

void PutDouble(std::string& out, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutUint64(out, bits);
}

double GetDouble(std::string_view bytes, size_t at) {
    const uint64_t bits = GetUint64(bytes, at);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AppendCellHeader(std::string& out, char kind, uint32_t row, uint32_t column, size_t rest) {
    out += kind;
    PutUint32(out, static_cast<uint32_t>(kCellBytes + rest));
    PutUint32(out, row);
    PutUint32(out, column);
}

} // namespace

void AppendFrame(std::string& out, char kind, std::string_view payload) {
    out += kind;
    PutUint32(out, static_cast<uint32_t>(payload.size()));
    out.append(payload);
}

void AppendStart(std::string& out) {
    AppendFrame(out, kStart, kMagic);
}

void AppendSheet(std::string& out, std::string_view utf8Name) {
    AppendFrame(out, kSheet, utf8Name);
}

void AppendNumber(std::string& out, uint32_t row, uint32_t column, double value) {
    AppendCellHeader(out, kNumber, row, column, 8);
    PutDouble(out, value);
}

void AppendText(std::string& out, uint32_t row, uint32_t column, std::string_view utf8Text) {
    AppendCellHeader(out, kText, row, column, utf8Text.size());
    out.append(utf8Text);
}

void AppendError(std::string& out, uint32_t row, uint32_t column, uint8_t code) {
    AppendCellHeader(out, kError, row, column, 1);
    out += static_cast<char>(code);
}

void AppendResultCell(std::string& out, uint32_t row, uint32_t column, const biff::ResultCell& cell) {
    switch (cell.kind) {
    case biff::ResultCell::Kind::Number:
        AppendNumber(out, row, column, cell.number);
        break;
    case biff::ResultCell::Kind::Text:
        AppendText(out, row, column, cell.text);
        break;
    case biff::ResultCell::Kind::Boolean:
        AppendText(out, row, column, cell.boolean ? "TRUE" : "FALSE");
        break;
    case biff::ResultCell::Kind::Error:
        AppendError(out, row, column, cell.error);
        break;
    }
}

std::pair<uint32_t, bool> TextTable::Number(std::string_view utf8Text) {
    const auto [it, added] = numbers_.emplace(std::string(utf8Text), static_cast<uint32_t>(numbers_.size()));
    return {it->second, !added};
}

void AppendText(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                std::string_view utf8Text) {
    if (utf8Text.size() <= TextTable::kInlineBytes) {
        AppendText(out, row, column, utf8Text);
        return;
    }
    const auto [number, sent] = texts.Number(utf8Text);
    if (!sent) AppendFrame(out, kSharedText, utf8Text);
    AppendCellHeader(out, kTextReference, row, column, 4);
    PutUint32(out, number);
}

void AppendResultCell(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                      const biff::ResultCell& cell) {
    if (cell.kind == biff::ResultCell::Kind::Text)
        AppendText(out, texts, row, column, cell.text);
    else
        AppendResultCell(out, row, column, cell);
}

void AppendHeapPeak(std::string& out, uint64_t bytes) {
    out += kHeapPeak;
    PutUint32(out, 8);
    PutUint64(out, bytes);
}

void AppendFailure(std::string& out, FailureReason reason) {
    const char byte = static_cast<char>(reason);
    AppendFrame(out, kFailure, std::string_view(&byte, 1));
}

void AppendEnd(std::string& out) {
    AppendFrame(out, kEnd, std::string_view());
}

std::optional<Decoded> DecodeAnswer(std::string_view bytes) {
    Decoded result;
    std::vector<std::string> sharedTexts; // Windows-1252
    size_t at = 0;
    bool started = false;
    while (at < bytes.size()) {
        // Every length is checked against the bytes that are left before anything is taken.
        if (bytes.size() - at < kHeaderBytes) return std::nullopt;
        const char kind = bytes[at];
        const uint32_t length = GetUint32(bytes, at + 1);
        at += kHeaderBytes;
        if (length > bytes.size() - at) return std::nullopt;
        const std::string_view payload = bytes.substr(at, length);
        at += length;
        const bool last = at == bytes.size();

        if (!started) {
            if (kind != kStart || payload != kMagic) return std::nullopt;
            started = true;
            continue;
        }
        switch (kind) {
        case kSheet:
            result.sheets.push_back(DecodedSheet{Utf8ToWindows1252(payload), {}});
            break;
        case kSharedText:
            sharedTexts.push_back(Utf8ToWindows1252(payload));
            break;
        case kHeapPeak:
            if (payload.size() != 8 || result.heapPeakBytes) return std::nullopt;
            result.heapPeakBytes = GetUint64(payload, 0);
            break;
        case kNumber:
        case kText:
        case kTextReference:
        case kError: {
            if (result.sheets.empty() || payload.size() < kCellBytes) return std::nullopt;
            const uint32_t row = GetUint32(payload, 0);
            const uint32_t column = GetUint32(payload, 4);
            if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) return std::nullopt;
            const std::string_view rest = payload.substr(kCellBytes);
            CellValue value;
            if (kind == kNumber) {
                // A worksheet holds finite numbers only; anything else is a damaged record.
                if (rest.size() != 8) return std::nullopt;
                const double number = GetDouble(rest, 0);
                if (!std::isfinite(number)) return std::nullopt;
                value = CellValue::Number(number);
            } else if (kind == kError) {
                if (rest.size() != 1) return std::nullopt;
                const std::optional<std::string_view> text =
                    biff::ErrorCodeText(static_cast<uint8_t>(rest[0]));
                if (!text) return std::nullopt;
                value = CellValue::Error(std::string(*text));
            } else if (kind == kTextReference) {
                if (rest.size() != 4) return std::nullopt;
                const uint32_t number = GetUint32(rest, 0);
                if (number >= sharedTexts.size()) return std::nullopt;
                value = CellValue::Text(sharedTexts[number]);
            } else {
                value = CellValue::Text(Utf8ToWindows1252(rest));
            }
            auto& cells = result.sheets.back().cells;
            if (!cells.emplace(CellKey(static_cast<int>(row), static_cast<int>(column)), std::move(value))
                     .second)
                return std::nullopt;
            break;
        }
        case kFailure:
            if (!last || payload.size() != 1) return std::nullopt;
            switch (static_cast<FailureReason>(payload[0])) {
            case FailureReason::Unreadable:
            case FailureReason::PasswordProtected:
            case FailureReason::UnreadableExcel95:
                result.failure = static_cast<FailureReason>(payload[0]);
                result.sheets.clear();
                return result;
            }
            return std::nullopt;
        case kEnd:
            if (!last || !payload.empty()) return std::nullopt;
            return result;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // cut short: no end frame
}

} // namespace workbook::answer
