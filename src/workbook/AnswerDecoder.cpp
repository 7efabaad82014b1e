// The workbook reader's answer read back as it comes, frame by frame (the layout is the table in
// ReaderAnswer.h), into the sheets' tables (CellTable.h).
#include "ReaderAnswer.h"

#include <algorithm>
#include <cmath>

#include "Util/Endian.h"
#include "Util/Windows1252.h"

namespace workbook::answer {

namespace {

// The little-endian integers of the answer, at `at` of bytes the caller has checked.
uint32_t GetUint32(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint32_t>(bytes.data() + at);
}

uint64_t GetUint64(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint64_t>(bytes.data() + at);
}

double GetDouble(std::string_view bytes, size_t at) {
    return endian::LoadLittleDouble(bytes.data() + at);
}

// Whether a text is ASCII alone: its bytes or'ed eight at a time (the last eight overlapping those
// before them), a high bit looked for once.
bool IsAscii(std::string_view text) {
    const char* const data = text.data();
    const size_t n = text.size();
    uint64_t bits = 0;
    if (n >= 8) {
        for (size_t at = 0; at + 8 <= n; at += 8)
            bits |= endian::LoadLittle<uint64_t>(data + at);
        bits |= endian::LoadLittle<uint64_t>(data + n - 8);
    } else {
        for (size_t at = 0; at < n; ++at)
            bits |= static_cast<unsigned char>(data[at]);
    }
    return (bits & 0x8080808080808080u) == 0;
}

// UTF-8 text as Windows-1252: a text of ASCII alone as it is, without the conversion's look-ups.
// `scratch` holds a converted text.
std::string_view Windows1252Text(std::string_view utf8, std::string& scratch) {
    return IsAscii(utf8) ? utf8 : std::string_view(scratch = Utf8ToWindows1252(utf8));
}

// A frame's payload length, from its header at `header`.
uint32_t PayloadLength(const char* header) {
    return endian::LoadLittle<uint32_t>(header + kLengthAt);
}

} // namespace

AnswerDecoder::AnswerDecoder(size_t maxHeldBytes, size_t sheetBytes)
    : sheetBytes_(std::max(sheetBytes, kDecodedSheetBytes)), builder_(std::in_place, maxHeldBytes) {}

AnswerDecoder::~AnswerDecoder() = default;

void AnswerDecoder::Take(std::string_view bytes) {
    if (malformed_ || bytes.empty()) return;
    // A frame begun in an earlier piece is completed first: its header, then its payload.
    if (!pending_.empty()) {
        if (pending_.size() < kHeaderBytes) {
            const size_t some = std::min(kHeaderBytes - pending_.size(), bytes.size());
            pending_.append(bytes.substr(0, some));
            bytes.remove_prefix(some);
            if (pending_.size() < kHeaderBytes) return;
        }
        const size_t whole = kHeaderBytes + size_t(PayloadLength(pending_.data()));
        const size_t some = std::min(whole - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, some));
        bytes.remove_prefix(some);
        if (pending_.size() < whole) return;
        Frame(pending_[kKindAt], std::string_view(pending_).substr(kHeaderBytes));
        pending_.clear();
    }
    // The whole frames of this piece, where they lie.
    while (!malformed_ && bytes.size() >= kHeaderBytes) {
        const uint32_t length = PayloadLength(bytes.data());
        if (bytes.size() - kHeaderBytes < length) break;
        const std::string_view payload = bytes.substr(kHeaderBytes, length);
        if (!HeldCell(bytes[kKindAt], payload)) Frame(bytes[kKindAt], payload);
        bytes.remove_prefix(kHeaderBytes + length);
    }
    if (!malformed_) pending_.append(bytes);
}

std::optional<Decoded> AnswerDecoder::Finish() {
    // An answer ends with its end or failure frame, and nothing after it.
    if (malformed_ || !ended_ || !pending_.empty()) return std::nullopt;
    return std::move(result_);
}

inline bool AnswerDecoder::HeldCell(char kind, std::string_view payload) {
    // The frames of most cells: a finite number or a text, in the grid, in a sheet whose cells are
    // held.
    if ((kind != kNumber && kind != kText) || payload.size() < kCellBytes || !inSheet_ || !builder_)
        return false;
    const uint32_t row = GetUint32(payload, kCellRowAt), column = GetUint32(payload, kCellColumnAt);
    if (row - 1 >= kMaxRow || column - 1 >= kMaxColumn) return false;
    CellTable::Slot slot;
    if (kind == kNumber) {
        if (payload.size() != kCellBytes + kNumberBytes) return false;
        const double number = GetDouble(payload, kCellBytes);
        if (!std::isfinite(number)) return false;
        slot = CellTable::Slot::Number(number);
    } else {
        const std::optional<uint32_t> number = Text(payload.substr(kCellBytes));
        if (!number) return true; // past the bound: let go
        slot = CellTable::Slot::Text(*number);
    }
    if (!builder_->Add(row, column, slot)) LetGo();
    return true;
}

void AnswerDecoder::Frame(char kind, std::string_view payload) {
    // Nothing may follow the end or a failure; the start comes first, once.
    if (ended_) return Malformed();
    if (!started_) {
        if (kind != kStart || payload != kMagic) return Malformed();
        started_ = true;
        return;
    }
    switch (kind) {
    case kNumber:
    case kText:
    case kTextReference:
    case kError:
        return CellFrame(kind, payload);
    case kSheet:
        return Sheet(payload);
    case kSharedText:
        return SharedText(payload);
    case kHeapPeak:
        return HeapPeak(payload);
    case kFailure:
        return Failure(payload);
    case kEnd:
        return End(payload);
    default:
        return Malformed();
    }
}

void AnswerDecoder::Sheet(std::string_view payload) {
    if (!FinishSheet()) return;
    inSheet_ = true;
    if (!builder_) return;
    DecodedSheet sheet{Utf8ToWindows1252(payload), {}};
    // The sheet's own memory: its place, its objects and its name.
    if (!builder_->Charge(sheetBytes_ + StringBytes(sheet.name))) return LetGo();
    result_.sheets.push_back(std::move(sheet));
    builder_->Begin();
}

void AnswerDecoder::SharedText(std::string_view payload) {
    ++sharedCount_;
    if (!builder_) return;
    if (const std::optional<uint32_t> number = Text(payload)) sharedTexts_.push_back(*number);
}

void AnswerDecoder::HeapPeak(std::string_view payload) {
    if (payload.size() != kHeapPeakBytes || result_.heapPeakBytes) return Malformed();
    result_.heapPeakBytes = GetUint64(payload, 0);
}

void AnswerDecoder::CellFrame(char kind, std::string_view payload) {
    // A cell lies in the grid of a sheet given before it.
    if (!inSheet_ || payload.size() < kCellBytes) return Malformed();
    const uint32_t row = GetUint32(payload, kCellRowAt), column = GetUint32(payload, kCellColumnAt);
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) return Malformed();
    const std::string_view value = payload.substr(kCellBytes);
    CellTable::Slot slot;
    bool held = false;
    switch (kind) {
    case kNumber:
        held = NumberSlot(value, slot);
        break;
    case kError:
        held = ErrorSlot(value, slot);
        break;
    case kTextReference:
        held = ReferenceSlot(value, slot);
        break;
    default:
        held = TextSlot(value, slot);
        break;
    }
    if (held && !builder_->Add(row, column, slot)) LetGo();
}

bool AnswerDecoder::NumberSlot(std::string_view value, CellTable::Slot& slot) {
    // A worksheet holds finite numbers only; anything else is a damaged record.
    if (value.size() != kNumberBytes) return Refused();
    const double number = GetDouble(value, 0);
    if (!std::isfinite(number)) return Refused();
    slot = CellTable::Slot::Number(number);
    return builder_.has_value();
}

bool AnswerDecoder::ErrorSlot(std::string_view value, CellTable::Slot& slot) {
    if (value.size() != kErrorBytes) return Refused();
    const uint8_t code = static_cast<uint8_t>(value[0]);
    const std::optional<NoResultWhy> noResult = NoResultOfCode(code);
    const std::optional<std::string_view> error =
        noResult ? std::optional<std::string_view>(CellValue::NoResultText(*noResult))
                 : biff::ErrorCodeText(code);
    if (!error) return Refused();
    if (!builder_) return false;
    if (!errorTexts_[code] && !(errorTexts_[code] = Text(*error))) return false;
    slot = CellTable::Slot::Error(*errorTexts_[code]);
    return true;
}

bool AnswerDecoder::ReferenceSlot(std::string_view value, CellTable::Slot& slot) {
    if (value.size() != kReferenceBytes) return Refused();
    const uint32_t number = GetUint32(value, 0);
    if (number >= sharedCount_) return Refused();
    if (!builder_) return false;
    slot = CellTable::Slot::Text(sharedTexts_[number]);
    return true;
}

bool AnswerDecoder::TextSlot(std::string_view value, CellTable::Slot& slot) {
    if (!builder_) return false;
    const std::optional<uint32_t> number = Text(value);
    if (!number) return false;
    slot = CellTable::Slot::Text(*number);
    return true;
}

void AnswerDecoder::Failure(std::string_view payload) {
    // A cell given twice makes the answer malformed, whatever follows it.
    if (payload.empty() || !FinishSheet()) return Malformed();
    const auto reason = static_cast<FailureReason>(payload[kFailureReasonAt]);
    FailureDetail& detail = result_.failureDetail;
    switch (reason) {
    case FailureReason::Unreadable:
    case FailureReason::PasswordProtected:
    case FailureReason::UnreadableExcel95:
        if (payload.size() != kFailureReasonAt + 1) return Malformed();
        break;
    case FailureReason::OtherVersion:
        detail.version = Utf8ToWindows1252(payload.substr(kFailureVersionAt));
        break;
    case FailureReason::NoResults:
        if (payload.size() < kFailureSheetAt) return Malformed();
        detail.row = GetUint32(payload, kFailureRowAt);
        detail.column = GetUint32(payload, kFailureColumnAt);
        if (detail.row < 1 || detail.row > kMaxRow || detail.column < 1 || detail.column > kMaxColumn)
            return Malformed();
        detail.sheet = Utf8ToWindows1252(payload.substr(kFailureSheetAt));
        break;
    default:
        return Malformed();
    }
    // The cells read before the failure are dropped.
    result_.failure = reason;
    result_.sheets.clear();
    builder_.reset();
    inSheet_ = false;
    ended_ = true;
}

void AnswerDecoder::End(std::string_view payload) {
    if (!payload.empty() || !FinishSheet()) return Malformed();
    result_.beyondHeldBytes = !builder_;
    inSheet_ = false;
    ended_ = true;
}

bool AnswerDecoder::FinishSheet() {
    if (!builder_ || result_.sheets.empty()) return true;
    switch (builder_->Finish(result_.sheets.back().cells)) {
    case CellTable::Builder::Finished::Built:
        return true;
    case CellTable::Builder::Finished::GivenTwice:
        Malformed();
        return false;
    case CellTable::Builder::Finished::BeyondBound:
        LetGo();
        return true;
    }
    return true;
}

std::optional<uint32_t> AnswerDecoder::Text(std::string_view utf8) {
    const std::optional<uint32_t> number = builder_->AddText(Windows1252Text(utf8, scratch_));
    if (!number) LetGo();
    return number;
}

void AnswerDecoder::LetGo() {
    builder_.reset();
    result_.sheets.clear();
    result_.sheets.shrink_to_fit();
    sharedTexts_.clear();
    sharedTexts_.shrink_to_fit();
}

std::optional<Decoded> DecodeAnswer(std::string_view bytes, size_t maxHeldBytes, size_t sheetBytes) {
    AnswerDecoder decoder(maxHeldBytes, sheetBytes);
    decoder.Take(bytes);
    return decoder.Finish();
}

} // namespace workbook::answer
