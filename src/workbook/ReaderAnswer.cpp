// Frames of the workbook reader's answer as the reader program writes them (the layout is the table
// in ReaderAnswer.h; AnswerDecoder.cpp reads them).
#include "ReaderAnswer.h"

#include <cstring>

#include "Util/Endian.h"

namespace workbook::answer {

namespace {

// The answer's integers are little-endian (Util/Endian.h), at any alignment.
void StoreUint32(char* to, uint32_t value) {
    endian::StoreLittle<uint32_t>(to, value);
}

// The frames are written in place by the Put* functions below, each at `to`, where the caller has
// made room for the whole frame (its *FrameBytes), and each giving the position after it: the
// string helpers and the reader's sink write the same bytes through them.
constexpr size_t CellFrameBytes(size_t rest) {
    return kHeaderBytes + kCellBytes + rest;
}
constexpr size_t kNumberFrameBytes = CellFrameBytes(kNumberBytes);
constexpr size_t kErrorFrameBytes = CellFrameBytes(kErrorBytes);
constexpr size_t kReferenceFrameBytes = CellFrameBytes(kReferenceBytes);

// A frame's kind and the length of its payload: where the payload goes.
char* PutHeader(char* to, char kind, size_t payload) {
    to[kKindAt] = kind;
    StoreUint32(to + kLengthAt, static_cast<uint32_t>(payload));
    return to + kHeaderBytes;
}

// A cell's frame with `rest` bytes after its row and column: where they go.
char* PutCellHeader(char* to, char kind, uint32_t row, uint32_t column, size_t rest) {
    char* payload = PutHeader(to, kind, kCellBytes + rest);
    StoreUint32(payload + kCellRowAt, row);
    StoreUint32(payload + kCellColumnAt, column);
    return payload + kCellBytes;
}

char* Put(char* to, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
}

char* PutFrame(char* to, char kind, std::string_view payload) {
    return Put(PutHeader(to, kind, payload.size()), payload);
}

char* PutNumber(char* to, uint32_t row, uint32_t column, double value) {
    char* at = PutCellHeader(to, kNumber, row, column, kNumberBytes);
    endian::StoreLittleDouble(at, value);
    return at + kNumberBytes;
}

char* PutText(char* to, uint32_t row, uint32_t column, std::string_view utf8Text) {
    return Put(PutCellHeader(to, kText, row, column, utf8Text.size()), utf8Text);
}

// Copies the bytes of a text of at most 16 (an inline text's) to `to`: two copies of a fixed
// width that overlap in the middle, which the compiler makes plain loads and stores instead of a
// call. It reads and writes the text's own bytes alone.
char* PutShort(char* to, std::string_view bytes) {
    const char* from = bytes.data();
    const size_t n = bytes.size();
    const auto pair = [&](auto word) {
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        std::memcpy(&word, from + n - sizeof word, sizeof word);
        std::memcpy(to + n - sizeof word, &word, sizeof word);
    };
    if (n >= 8)
        pair(uint64_t{});
    else if (n >= 4)
        pair(uint32_t{});
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

// An inline text's cell (TextTable::kInlineBytes at most), as PutText writes it.
char* PutShortText(char* to, uint32_t row, uint32_t column, std::string_view utf8Text) {
    return PutShort(PutCellHeader(to, kText, row, column, utf8Text.size()), utf8Text);
}

char* PutError(char* to, uint32_t row, uint32_t column, uint8_t code) {
    char* at = PutCellHeader(to, kError, row, column, kErrorBytes);
    *at = static_cast<char>(code);
    return at + kErrorBytes;
}

char* PutReference(char* to, uint32_t row, uint32_t column, uint32_t number) {
    char* at = PutCellHeader(to, kTextReference, row, column, kReferenceBytes);
    StoreUint32(at, number);
    return at + kReferenceBytes;
}

// Room for `bytes` more at the end of `out`: where they go.
char* Grow(std::string& out, size_t bytes) {
    const size_t at = out.size();
    out.resize(at + bytes);
    return out.data() + at;
}

// A whole frame of `payload` bytes made room for at the end of `out`, its kind and length
// written: where its payload goes.
char* NewFrame(std::string& out, char kind, size_t payload) {
    return PutHeader(Grow(out, kHeaderBytes + payload), kind, payload);
}

const char* BooleanText(bool value) {
    return value ? "TRUE" : "FALSE";
}

// A text cell inline when it is short, else a reference to the shared text that `numbered` gives
// its number, the text sent first when it was not sent before.
template <typename Numbered>
void AppendTextOrReference(std::string& out, uint32_t row, uint32_t column, std::string_view utf8Text,
                           Numbered numbered) {
    if (utf8Text.size() <= TextTable::kInlineBytes) {
        AppendText(out, row, column, utf8Text);
        return;
    }
    const auto [number, sent] = numbered();
    if (!sent) AppendFrame(out, kSharedText, utf8Text);
    PutReference(Grow(out, kReferenceFrameBytes), row, column, number);
}

} // namespace

void AppendFrame(std::string& out, char kind, std::string_view payload) {
    PutFrame(Grow(out, kHeaderBytes + payload.size()), kind, payload);
}

void AppendStart(std::string& out) {
    AppendFrame(out, kStart, kMagic);
}

void AppendSheet(std::string& out, std::string_view utf8Name) {
    AppendFrame(out, kSheet, utf8Name);
}

void AppendNumber(std::string& out, uint32_t row, uint32_t column, double value) {
    PutNumber(Grow(out, kNumberFrameBytes), row, column, value);
}

void AppendText(std::string& out, uint32_t row, uint32_t column, std::string_view utf8Text) {
    PutText(Grow(out, CellFrameBytes(utf8Text.size())), row, column, utf8Text);
}

void AppendError(std::string& out, uint32_t row, uint32_t column, uint8_t code) {
    PutError(Grow(out, kErrorFrameBytes), row, column, code);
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
        AppendText(out, row, column, BooleanText(cell.boolean));
        break;
    case biff::ResultCell::Kind::Error:
        AppendError(out, row, column, cell.error);
        break;
    case biff::ResultCell::Kind::NoResult:
        AppendError(out, row, column, NoResultCodeOf(cell.noResult));
        break;
    }
}

std::pair<uint32_t, bool> TextTable::Number(std::string_view utf8Text) {
    if (const auto it = numbers_.find(utf8Text); it != numbers_.end()) return {it->second, true};
    numbers_.emplace(std::string(utf8Text), next_);
    return {next_++, false};
}

std::pair<uint32_t, bool> TextTable::NumberShared(uint32_t index) {
    if (index >= shared_.size()) shared_.resize(size_t(index) + 1);
    if (shared_[index] != 0) return {shared_[index] - 1, true};
    shared_[index] = next_ + 1;
    return {next_++, false};
}

void AppendText(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                std::string_view utf8Text) {
    AppendTextOrReference(out, row, column, utf8Text, [&] { return texts.Number(utf8Text); });
}

void AppendSharedText(std::string& out, TextTable& texts, uint32_t row, uint32_t column, uint32_t index,
                      std::string_view utf8Text) {
    AppendTextOrReference(out, row, column, utf8Text, [&] { return texts.NumberShared(index); });
}

void AppendResultCell(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                      const biff::ResultCell& cell) {
    if (cell.kind == biff::ResultCell::Kind::Text)
        AppendText(out, texts, row, column, cell.text);
    else
        AppendResultCell(out, row, column, cell);
}

void AppendHeapPeak(std::string& out, uint64_t bytes) {
    endian::StoreLittle<uint64_t>(NewFrame(out, kHeapPeak, kHeapPeakBytes), bytes);
}

void AppendFailure(std::string& out, FailureReason reason, const FailureDetail& detail) {
    switch (reason) {
    case FailureReason::OtherVersion: {
        char* payload = NewFrame(out, kFailure, kFailureVersionAt + detail.version.size());
        payload[kFailureReasonAt] = static_cast<char>(reason);
        Put(payload + kFailureVersionAt, detail.version);
        return;
    }
    case FailureReason::NoResults: {
        char* payload = NewFrame(out, kFailure, kFailureSheetAt + detail.sheet.size());
        payload[kFailureReasonAt] = static_cast<char>(reason);
        StoreUint32(payload + kFailureRowAt, detail.row);
        StoreUint32(payload + kFailureColumnAt, detail.column);
        Put(payload + kFailureSheetAt, detail.sheet);
        return;
    }
    case FailureReason::Unreadable:
    case FailureReason::PasswordProtected:
    case FailureReason::UnreadableExcel95:
        break;
    }
    *NewFrame(out, kFailure, kFailureReasonAt + 1) = static_cast<char>(reason);
}

uint8_t NoResultCodeOf(NoResultWhy why) {
    for (const NoResultCode& entry : kNoResultCodes)
        if (entry.why == why) return entry.code;
    return kNoResultCodes[0].code;
}

std::optional<NoResultWhy> NoResultOfCode(uint8_t code) {
    for (const NoResultCode& entry : kNoResultCodes)
        if (entry.code == code) return entry.why;
    return std::nullopt;
}

void AppendRefusal(std::string& out, const biff::Refusal& refusal) {
    FailureDetail detail;
    switch (refusal.reason) {
    case biff::Refusal::Reason::PasswordProtected:
        return AppendFailure(out, FailureReason::PasswordProtected);
    case biff::Refusal::Reason::CodePage:
        return AppendFailure(out, FailureReason::UnreadableExcel95);
    case biff::Refusal::Reason::OtherVersion:
        detail.version = refusal.version;
        return AppendFailure(out, FailureReason::OtherVersion, detail);
    case biff::Refusal::Reason::NoResults:
        detail.sheet = refusal.sheet;
        detail.row = refusal.row + 1;
        detail.column = refusal.column + 1;
        return AppendFailure(out, FailureReason::NoResults, detail);
    case biff::Refusal::Reason::Damaged:
        break;
    }
    AppendFailure(out, FailureReason::Unreadable);
}

void AppendEnd(std::string& out) {
    NewFrame(out, kEnd, 0);
}

FrameSink::FrameSink() {
    NewBuffer(kPieceBytes);
}

FrameSink::~FrameSink() = default;

void FrameSink::NewBuffer(size_t bytes) {
    buffer_.reset(new char[bytes]);
    at_ = buffer_.get();
    end_ = at_ + bytes;
}

char* FrameSink::MakeRoom(size_t bytes) {
    Flush();
    // A frame larger than a piece gets a buffer of its own size, which it fills: the next frame
    // hands it on alone and goes back to a buffer of a piece.
    if (bytes > kPieceBytes) NewBuffer(bytes);
    return at_;
}

bool FrameSink::Flush() {
    char* const begin = buffer_.get();
    if (!failed_ && at_ != begin && !Drain(std::string_view(begin, static_cast<size_t>(at_ - begin))))
        failed_ = true;
    at_ = begin;
    if (static_cast<size_t>(end_ - begin) > kPieceBytes) NewBuffer(kPieceBytes);
    return !failed_;
}

void FrameSink::Append(std::string_view frames) {
    at_ = Put(Room(frames.size()), frames);
}

void FrameSink::Sheet(std::string_view utf8Name) {
    at_ = PutFrame(Room(kHeaderBytes + utf8Name.size()), kSheet, utf8Name);
}

inline void FrameSink::Text(uint32_t row, uint32_t column, std::string_view utf8Text,
                            std::optional<uint32_t> sharedIndex) {
    static_assert(TextTable::kInlineBytes <= 16, "PutShort copies 16 bytes at most");
    if (utf8Text.size() <= TextTable::kInlineBytes) {
        at_ = PutShortText(Room(CellFrameBytes(utf8Text.size())), row, column, utf8Text);
        return;
    }
    const auto [number, sent] = sharedIndex ? texts_.NumberShared(*sharedIndex) : texts_.Number(utf8Text);
    if (!sent) at_ = PutFrame(Room(kHeaderBytes + utf8Text.size()), kSharedText, utf8Text);
    at_ = PutReference(Room(kReferenceFrameBytes), row, column, number);
}

void FrameSink::Cell(const biff::ResultCell& cell) {
    // A number or an inline text, most cells of a report, that fits the buffer is written here
    // without a call (so without registers to save); the other cells, and one that drains the
    // buffer, go on.
    const size_t room = static_cast<size_t>(end_ - at_);
    if (cell.kind == biff::ResultCell::Kind::Number && room >= kNumberFrameBytes) [[likely]] {
        at_ = PutNumber(at_, cell.row + 1, cell.column + 1, cell.number);
        return;
    }
    if (cell.kind == biff::ResultCell::Kind::Text && cell.text.size() <= TextTable::kInlineBytes &&
        room >= CellFrameBytes(TextTable::kInlineBytes)) {
        at_ = PutShortText(at_, cell.row + 1, cell.column + 1, cell.text);
        return;
    }
    OtherCell(cell);
}

void FrameSink::SharedText(const biff::ResultCell& cell, uint32_t index, std::string_view utf8Text) {
    Text(cell.row + 1, cell.column + 1, utf8Text, index);
}

void FrameSink::OtherCell(const biff::ResultCell& cell) {
    const uint32_t row = cell.row + 1, column = cell.column + 1;
    switch (cell.kind) {
    case biff::ResultCell::Kind::Number:
        at_ = PutNumber(Room(kNumberFrameBytes), row, column, cell.number);
        return;
    case biff::ResultCell::Kind::Text:
        Text(row, column, cell.text);
        return;
    case biff::ResultCell::Kind::Boolean:
        Text(row, column, BooleanText(cell.boolean));
        return;
    case biff::ResultCell::Kind::Error:
        at_ = PutError(Room(kErrorFrameBytes), row, column, cell.error);
        return;
    case biff::ResultCell::Kind::NoResult:
        at_ = PutError(Room(kErrorFrameBytes), row, column, NoResultCodeOf(cell.noResult));
        return;
    }
}

} // namespace workbook::answer
