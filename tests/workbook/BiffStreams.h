#pragma once
// Workbook streams and compound documents built for the workbook tests from the record layouts of
// workbook/BiffCells.h (and the compound-document writer of libgsf).
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "workbook/BiffCells.h"

namespace biffstreams {

namespace biff = workbook::biff;

inline std::string U16(uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string U32(uint32_t value) {
    return U16(value & 0xFFFF) + U16(value >> 16);
}

inline std::string Record(uint16_t id, const std::string& body) {
    return U16(id) + U16(static_cast<uint32_t>(body.size())) + body;
}

inline std::string Bof(uint16_t version, uint16_t type) {
    std::string body = U16(version) + U16(type);
    body.resize(version == biff::kBiff8 ? 16 : 8, '\0');
    return Record(biff::kBof, body);
}

inline const std::string kEofRecord = Record(biff::kEof, "");

inline std::string NumberResult(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(static_cast<uint32_t>(bits)) + U32(static_cast<uint32_t>(bits >> 32));
}

// The 8-byte result of a text, boolean, error or empty-text formula.
inline std::string MarkedResult(uint8_t kind, uint8_t value = 0) {
    return std::string{static_cast<char>(kind), 0, static_cast<char>(value), 0, 0, 0, '\xFF', '\xFF'};
}

// A FORMULA record with `expressionBytes` bytes of parsed formula (their content is not read).
inline std::string Formula(uint32_t row, uint32_t column, const std::string& result,
                           uint32_t expressionBytes = 3, int cutBy = 0, uint16_t flags = 0) {
    std::string body = U16(row) + U16(column) + U16(15) + result + U16(flags) + U32(0) +
                       U16(expressionBytes) + std::string(expressionBytes, '\x1E');
    body.resize(body.size() - cutBy);
    return Record(biff::kFormula, body);
}

// A FORMULA record of the parsed formula `tokens` (BIFF8 tokens, below).
inline std::string FormulaOf(uint32_t row, uint32_t column, const std::string& result,
                             const std::string& tokens, uint16_t flags = 0) {
    return Record(biff::kFormula, U16(row) + U16(column) + U16(15) + result + U16(flags) + U32(0) +
                                      U16(static_cast<uint32_t>(tokens.size())) + tokens);
}

// BIFF8 tokens of a parsed formula (Reverse Polish order; FormulaTokens.h): an integer, a text, a
// cell (relative), the & and - operators, a function of fixed and of a variable number of
// arguments (their numbers in the format's table), a defined name, and a shared formula's tExp.
inline std::string TInt(uint16_t value) {
    return "\x1E" + U16(value);
}
inline std::string TStr(const std::string& text) {
    return std::string{'\x17', static_cast<char>(text.size()), '\0'} + text;
}
inline std::string TRef(uint32_t row, uint32_t column) {
    return "\x44" + U16(row) + U16(column | 0xC000);
}
inline const std::string kTConcat = "\x08", kTSub = "\x04";
inline std::string TFunc(uint16_t function) {
    return "\x41" + U16(function);
}
inline std::string TFuncVar(uint8_t arguments, uint16_t function) {
    return "\x42" + std::string(1, static_cast<char>(arguments)) + U16(function);
}
inline std::string TName(uint16_t index) {
    return "\x43" + U16(index) + U16(0);
}
inline std::string TExp(uint32_t row, uint32_t column) {
    return "\x01" + U16(row) + U16(column);
}
// A cell relative to the formula's own (a shared formula's tRefN): rows and columns to add.
inline std::string TRefN(int16_t rows, int8_t columns) {
    return "\x4C" + U16(static_cast<uint16_t>(rows)) + U16(static_cast<uint8_t>(columns) | 0xC000);
}

// A SHRFMLA record: the cells from (firstRow, firstColumn) to (lastRow, lastColumn) share `tokens`.
inline std::string SharedFormula(uint32_t firstRow, uint32_t lastRow, uint8_t firstColumn, uint8_t lastColumn,
                                 const std::string& tokens) {
    return Record(biff::kSharedFormula,
                  U16(firstRow) + U16(lastRow) +
                      std::string{static_cast<char>(firstColumn), static_cast<char>(lastColumn)} + U16(0) +
                      U16(static_cast<uint32_t>(tokens.size())) + tokens);
}

inline std::string BoolErr(uint32_t row, uint32_t column, uint8_t value, uint8_t isError) {
    return Record(biff::kBoolErr, U16(row) + U16(column) + U16(15) +
                                      std::string{static_cast<char>(value), static_cast<char>(isError)});
}

// A BIFF8 STRING record: the length in characters, the options byte, the characters' bytes.
inline std::string String8(uint32_t characters, uint8_t options, const std::string& bytes) {
    return Record(biff::kString, U16(characters) + std::string(1, static_cast<char>(options)) + bytes);
}

inline std::string String5(uint32_t characters, const std::string& bytes) {
    return Record(biff::kString, U16(characters) + bytes);
}

inline std::string Continue(const std::string& body) {
    return Record(biff::kContinue, body);
}

// A sheet's DIMENSIONS record: rows and columns from the first to one past the last, 0-based.
inline std::string Dimensions(uint32_t rows, uint32_t columns, uint16_t version = biff::kBiff8) {
    const std::string body = version == biff::kBiff8 ? U32(0) + U32(rows) + U16(0) + U16(columns) + U16(0)
                                                     : U16(0) + U16(rows) + U16(0) + U16(columns) + U16(0);
    return Record(0x0200, body);
}

// A NUMBER record of cell format `xf`.
inline std::string Number(uint32_t row, uint32_t column, double value, uint16_t xf = 15) {
    return Record(biff::kNumber, U16(row) + U16(column) + U16(xf) + NumberResult(value));
}

inline std::string Rk(uint32_t row, uint32_t column, uint32_t rk, uint16_t xf = 15) {
    return Record(biff::kRk, U16(row) + U16(column) + U16(xf) + U32(rk));
}

// A MULRK record: the RK numbers of the columns from `column` on, each of cell format 15.
inline std::string MulRk(uint32_t row, uint32_t column, const std::vector<uint32_t>& rks) {
    std::string body = U16(row) + U16(column);
    for (uint32_t rk : rks)
        body += U16(15) + U32(rk);
    return Record(biff::kMulRk, body + U16(static_cast<uint32_t>(column + rks.size() - 1)));
}

inline std::string Blank(uint32_t row, uint32_t column) {
    return Record(biff::kBlank, U16(row) + U16(column) + U16(15));
}

inline std::string MulBlank(uint32_t row, uint32_t column, uint32_t count) {
    std::string body = U16(row) + U16(column);
    for (uint32_t i = 0; i < count; ++i)
        body += U16(15);
    return Record(biff::kMulBlank, body + U16(column + count - 1));
}

// A BIFF8 text of a uint16 length: the length in characters, the options byte and `bytes`.
inline std::string Text8(uint32_t characters, uint8_t options, const std::string& bytes) {
    return U16(characters) + std::string(1, static_cast<char>(options)) + bytes;
}

// A LABEL record: BIFF8 (a Text8 given whole in `text`) or BIFF5 (a uint16 length and the bytes).
inline std::string Label(uint32_t row, uint32_t column, const std::string& text) {
    return Record(biff::kLabel, U16(row) + U16(column) + U16(15) + text);
}

inline std::string LabelSst(uint32_t row, uint32_t column, uint32_t index) {
    return Record(biff::kLabelSst, U16(row) + U16(column) + U16(15) + U32(index));
}

// An SST record of `count` strings whose bytes are `parts`: the first in the SST record, each
// further one in a CONTINUE record of its own.
inline std::string Sst(uint32_t count, const std::vector<std::string>& parts) {
    std::string records = Record(biff::kSst, U32(count) + U32(count) + parts.at(0));
    for (size_t i = 1; i < parts.size(); ++i)
        records += Record(biff::kContinue, parts[i]);
    return records;
}

// A FORMAT record of a number format's code (8-bit characters).
inline std::string Format(uint16_t index, const std::string& code, uint16_t version = biff::kBiff8) {
    if (version == biff::kBiff8) return Record(biff::kFormat, U16(index) + Text8(code.size(), 0, code));
    return Record(biff::kFormat, U16(index) + std::string(1, static_cast<char>(code.size())) + code);
}

// An XF record of number format `format`.
inline std::string Xf(uint16_t format, uint16_t version = biff::kBiff8) {
    std::string body = U16(0) + U16(format) + U16(0x0001);
    body.resize(version == biff::kBiff8 ? 20 : 16, '\0');
    return Record(biff::kXf, body);
}

// A workbook stream: the globals (their BOF, `globals`, a BOUNDSHEET for each sheet, named Sheet1,
// Sheet2 and so on, EOF) and each sheet's substream (BOF, its records, EOF).
inline std::string Stream(const std::vector<std::string>& sheets, uint16_t version = biff::kBiff8,
                          const std::string& globals = "") {
    auto boundSheet = [&](size_t position, size_t index) {
        const std::string name = "Sheet" + std::to_string(index + 1);
        std::string body =
            U32(static_cast<uint32_t>(position)) + std::string(2, '\0') + static_cast<char>(name.size());
        if (version == biff::kBiff8) body += '\0'; // 8-bit characters
        return Record(biff::kBoundSheet, body + name);
    };
    std::string head = Bof(version, biff::kGlobals) + globals;
    size_t position = head.size() + kEofRecord.size();
    for (size_t i = 0; i < sheets.size(); ++i)
        position += boundSheet(0, i).size();
    std::string body;
    for (size_t i = 0; i < sheets.size(); ++i) {
        head += boundSheet(position, i);
        const std::string substream = Bof(version, 0x0010) + sheets[i] + kEofRecord;
        body += substream;
        position += substream.size();
    }
    return head + kEofRecord + body;
}

// `stream` with its globals' BOF naming a writer's build and year (the body's bytes 4 to 7).
inline std::string WithBuild(std::string stream, uint16_t build, uint16_t year) {
    stream.replace(biff::kHeaderBytes + biff::kBofBuildAt, 4, U16(build) + U16(year));
    return stream;
}

// A WRITEACCESS record padded with blanks to 112 bytes: a BIFF8 text of 8-bit characters, or the
// bare bytes of `user` as some writers put them.
inline std::string WriteAccess(const std::string& user, bool bare = false) {
    std::string body = bare ? user : Text8(static_cast<uint32_t>(user.size()), 0, user);
    body.resize(112, ' ');
    return Record(biff::kWriteAccess, body);
}

inline std::string RecalcId(uint32_t engine) {
    return Record(biff::kRecalcId, U16(biff::kRecalcId) + U16(0) + U32(engine));
}

// A compound document holding the given streams, written with libgsf.
inline std::string CompoundDocument(const std::vector<std::pair<const char*, std::string>>& streams) {
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* document = gsf_outfile_msole_new(memory);
    for (const auto& [name, bytes] : streams) {
        GsfOutput* child = gsf_outfile_new_child(document, name, FALSE);
        gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(document));
    g_object_unref(document);
    const std::string file(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        static_cast<size_t>(gsf_output_size(memory)));
    g_object_unref(memory);
    return file;
}

} // namespace biffstreams
