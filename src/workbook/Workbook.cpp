// Excel 97-2003 workbooks, read by the reader program in a child process.
#include "Workbook.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <new>
#include <string_view>

#include "BiffCells.h"
#include "ReaderAnswer.h"
#include "ReaderLimits.h"
#include "ReaderProcess.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace workbook {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    RaiseError(CString(message));
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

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
    while (i < name.size() && UpperChar(name[i]) >= 'A' && UpperChar(name[i]) <= 'Z') {
        column = column * 26 + (UpperChar(name[i]) - 'A' + 1);
        ++i;
        if (++letters > 3) return false;
    }
    if (letters == 0) return false;
    if (i < name.size() && name[i] == '$') ++i;
    row = 0;
    size_t digits = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
        row = row * 10 + (name[i] - '0');
        ++i;
        if (++digits > 7) return false;
    }
    return digits > 0 && row > 0 && i == name.size();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CellArray

std::string DescribeCell(const std::string& workbookPath, const std::string& sheetName, int row, int column) {
    // Made in one string: the import names a cell for each trade it reads.
    const std::string name = CellName(row, column);
    static constexpr std::string_view kCell = "cell ", kOf = " of the worksheet \"", kIn = "\" in ";
    std::string text;
    text.reserve(kCell.size() + name.size() + kOf.size() + sheetName.size() + kIn.size() +
                 workbookPath.size());
    text.append(kCell).append(name).append(kOf).append(sheetName).append(kIn).append(workbookPath);
    return text;
}

CellArray::CellArray(std::string workbookPath, std::string sheetName, std::shared_ptr<const CellTable> cells,
                     int firstRow, int firstColumn, int rows, int columns)
    : workbookPath_(std::move(workbookPath)), sheetName_(std::move(sheetName)), cells_(std::move(cells)),
      firstRow_(firstRow), firstColumn_(firstColumn), rows_(rows), columns_(columns) {}

CellValue CellArray::At(int row, int column) const {
    if (!cells_ || row < 1 || column < 1 || row > rows_ || column > columns_) return CellValue();
    return cells_->Get(firstRow_ + row - 1, firstColumn_ + column - 1);
}

std::string CellArray::Describe(int row, int column) const {
    return DescribeCell(workbookPath_, sheetName_, firstRow_ + row - 1, firstColumn_ + column - 1);
}

// The cell is named (its description made) only when its conversion fails.
std::string CellArray::Text(int row, int column) const {
    const CellValue cell = At(row, column);
    return cell.IsError() ? cell.AsText(Describe(row, column)) : cell.AsText();
}

double CellArray::Double(int row, int column) const {
    const CellValue cell = At(row, column);
    if (const std::optional<double> value = cell.ToDouble()) return *value;
    return cell.AsDouble(Describe(row, column));
}

int32_t CellArray::Long(int row, int column) const {
    const CellValue cell = At(row, column);
    if (const std::optional<int32_t> value = cell.ToLong()) return *value;
    return cell.AsLong(Describe(row, column));
}

// ---------------------------------------------------------------------------------------------
// Worksheet

Worksheet::Worksheet(std::string name, CellTable cells, std::string workbookPath)
    : name_(std::move(name)), cells_(std::make_shared<const CellTable>(std::move(cells))),
      workbookPath_(std::move(workbookPath)) {}

CellValue Worksheet::Cell(int row, int column) const {
    return cells_->Get(row, column);
}

namespace {

void ParseCellNameOrFail(const std::string& a1Name, int& row, int& column) {
    if (!ParseCellName(a1Name, row, column)) Fail("\"" + a1Name + "\" is not the name of a cell");
}

} // namespace

CellValue Worksheet::Cell(const std::string& a1Name) const {
    int row = 0, column = 0;
    ParseCellNameOrFail(a1Name, row, column);
    return Cell(row, column);
}

std::string Worksheet::Describe(const std::string& a1Name) const {
    int row = 0, column = 0;
    ParseCellNameOrFail(a1Name, row, column);
    return DescribeCell(workbookPath_, name_, row, column);
}

UsedRangeValue Worksheet::UsedRange() const {
    UsedRangeValue result;
    // A sheet without any value has the used range A1.
    const int firstRow = cells_->Rows() ? cells_->FirstRow() : 1;
    const int firstColumn = cells_->Rows() ? cells_->FirstColumn() : 1;
    const int rows = std::max(cells_->Rows(), 1), columns = std::max(cells_->Columns(), 1);
    if (rows == 1 && columns == 1) {
        result.Single = Cell(firstRow, firstColumn);
        result.SingleName = CellName(firstRow, firstColumn);
        result.SingleDescription = DescribeCell(workbookPath_, name_, firstRow, firstColumn);
        return result;
    }
    result.IsArray = true;
    result.Array = CellArray(workbookPath_, name_, cells_, firstRow, firstColumn, rows, columns);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Workbook

std::string Workbook::ReaderFailure(const std::string& path) {
    return ReaderFailure(path, "it is damaged or not an Excel 97-2003 workbook");
}

std::string Workbook::ReaderFailure(const std::string& path, const std::string& reason) {
    return "the workbook " + path + " could not be read: " + reason;
}

namespace {

// "30 seconds", "1 second": a time-out, whole seconds rounded up.
std::string Seconds(std::chrono::milliseconds time) {
    const long long seconds = (time.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// "128 MiB", or "4096 bytes" where the size is no whole number of MiB.
std::string Size(size_t bytes) {
    constexpr size_t kMiB = size_t(1) << 20;
    return bytes != 0 && bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                                           : std::to_string(bytes) + " bytes";
}

// Why a run of the reader that gave no answer failed, for ReaderFailure.
std::string RunFailure(const ReaderRun& run, const ReaderSettings& settings) {
    switch (run.end) {
    case ReaderRun::End::TimedOut:
        return "the workbook reader did not finish within " + Seconds(settings.timeout);
    case ReaderRun::End::Signalled: {
        // The reader reads the file through a mapping: a page of it that cannot be read (the file
        // cut short by another program while it was read, or a failing disk) ends it by SIGBUS.
        if (run.code == SIGBUS)
            return "it was cut short, or its disk failed, while the workbook reader read it (signal " +
                   std::to_string(SIGBUS) + ")";
        const char* name = strsignal(run.code);
        return "the workbook reader was ended by signal " + std::to_string(run.code) + " (" +
               (name ? name : "unknown") + ")";
    }
    case ReaderRun::End::AnswerTooLarge:
        return "the workbook reader's answer is larger than " + Size(settings.maxAnswerBytes);
    case ReaderRun::End::Failed:
        return "the workbook reader failed with exit status " + std::to_string(run.code);
    case ReaderRun::End::Answered:
    case ReaderRun::End::NotStarted:
        break;
    }
    return "the workbook reader failed";
}

} // namespace

std::string Workbook::Excel95Failure(const std::string& path) {
    return "unable to open the workbook " + path +
           ": it is an Excel 5.0/95 workbook that KOVA cannot read; save it as an Excel 97-2003 workbook "
           "(.xls)";
}

std::string Workbook::OtherVersionFailure(const std::string& path, const std::string& version) {
    return "unable to open the workbook " + path + ": " +
           (version.empty()
                ? std::string("it is a workbook of an Excel version other than 97-2003 and 5.0/95")
                : "it is an " + version + " workbook") +
           "; save it as an Excel 97-2003 workbook (.xls)";
}

std::string Workbook::NoResultsFailure(const std::string& path, const std::string& sheetName, int row,
                                       int column) {
    return "unable to open the workbook " + path +
           ": its formulas were saved before they were recalculated, so their results may be out of date "
           "(cell " +
           CellName(row, column) + " of the worksheet " + Quoted(sheetName) + "); " + NoResultRemedy();
}

std::unique_ptr<Workbook> Workbook::Open(const std::string& path) {
    return Open(path, ReaderSettings::Default());
}

std::unique_ptr<Workbook> Workbook::Open(const std::string& path, const ReaderSettings& reader) {
    const std::string failure = "unable to open the workbook " + path + ": ";
    const std::string resolved = platform::ResolvePath(path);

    // Look at the file's signature first: the reader reads only the compound-document (.xls) form,
    // and a user who picked a newer workbook or another file is better told so.
    ReaderSettings settings = reader;
    {
        // Opening a FIFO or a device could wait for ever or read without end: only a regular file
        // is opened (a missing one is told below).
        if (platform::Exists(resolved) && !platform::IsRegularFile(resolved))
            Fail(failure + "it is not a regular file");
        platform::File file;
        if (!file.Open(resolved, platform::Access::Read, platform::Disposition::OpenExisting))
            Fail(failure + "the file does not exist or cannot be read (" +
                 platform::ErrorText(file.LastError()) + ")");
        char bytes[kCompoundSignature.size()] = {};
        const int64_t got = file.Read(bytes, sizeof bytes);
        const std::string_view head(bytes, got > 0 ? static_cast<size_t>(got) : 0);
        if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) // a zip archive
            Fail(failure +
                 "it is an Excel 2007 or later workbook; save it as an Excel 97-2003 workbook (.xls)");
        // An Excel 2.1, 3.0 or 4.0 worksheet is its bare records, no compound document: the reader
        // names it.
        if (head != kCompoundSignature && !biff::BeginsWithOlderBof(head))
            Fail(failure + "it is not an Excel 97-2003 workbook (.xls)");
        // A large report takes the reader seconds of CPU time (its limit grows with the file).
        const int64_t size = file.Size();
        if (size > 0) settings.timeout += TimeAllowanceForFileSize(static_cast<uint64_t>(size));
    }

    // The answer decoded as the reader writes it, none of it held beyond the frame being read.
    std::optional<answer::AnswerDecoder> decoder(std::in_place, settings.maxHeldBytes, SheetBytes(path));
    const ReaderRun run = RunReader(settings, resolved, [&decoder](std::string_view piece) {
        if (!decoder) return;
        try {
            decoder->Take(piece);
        } catch (const std::bad_alloc&) {
            decoder.reset(); // what it held is let go; the run is told first, then the memory
        }
    });
    if (run.end == ReaderRun::End::NotStarted) Fail(failure + run.error);
    if (run.end != ReaderRun::End::Answered) Fail(ReaderFailure(path, RunFailure(run, settings)));
    if (!decoder) Fail(NotEnoughMemory(path));
    return FromDecoded(path, decoder->Finish(), settings.maxHeldBytes);
}

size_t Workbook::SheetBytes(const std::string& path) {
    // make_shared's block: the counts that share the table (a vtable and two counts) and the table.
    constexpr size_t kSharedTableBytes = sizeof(void*) + 2 * sizeof(int) + sizeof(CellTable);
    return answer::kDecodedSheetBytes + 2 * sizeof(std::unique_ptr<Worksheet>) + sizeof(Worksheet) +
           kSharedTableBytes + StringBytes(path) - sizeof(std::string);
}

std::string Workbook::NotEnoughMemory(const std::string& path) {
    // Below the bound, the memory left may still not hold the cells: say so, naming the file.
    return ReaderFailure(path, "there is not enough memory to hold its cells");
}

std::unique_ptr<Workbook> Workbook::FromAnswer(const std::string& path, std::string_view bytes,
                                               size_t maxHeldBytes) {
    std::optional<answer::Decoded> decoded;
    try {
        decoded = answer::DecodeAnswer(bytes, maxHeldBytes, SheetBytes(path));
    } catch (const std::bad_alloc&) {
        Fail(NotEnoughMemory(path));
    }
    return FromDecoded(path, std::move(decoded), maxHeldBytes);
}

std::unique_ptr<Workbook> Workbook::FromDecoded(const std::string& path,
                                                std::optional<answer::Decoded> decoded, size_t maxHeldBytes) {
    if (!decoded) Fail(ReaderFailure(path, "the workbook reader's answer is malformed"));
    if (decoded->failure == answer::FailureReason::Unreadable) Fail(ReaderFailure(path));
    if (decoded->failure == answer::FailureReason::PasswordProtected)
        Fail("unable to open the workbook " + path + ": the workbook is protected by a password");
    if (decoded->failure == answer::FailureReason::UnreadableExcel95) Fail(Excel95Failure(path));
    const answer::FailureDetail& detail = decoded->failureDetail;
    if (decoded->failure == answer::FailureReason::OtherVersion)
        Fail(OtherVersionFailure(path, detail.version));
    if (decoded->failure == answer::FailureReason::NoResults)
        Fail(NoResultsFailure(path, detail.sheet, static_cast<int>(detail.row),
                              static_cast<int>(detail.column)));
    if (decoded->beyondHeldBytes)
        Fail(ReaderFailure(path, "its cells would take more than " + Size(maxHeldBytes) + " of memory"));

    std::unique_ptr<Workbook> book(new Workbook(path));
    for (answer::DecodedSheet& sheet : decoded->sheets)
        book->sheets_.push_back(
            std::make_unique<Worksheet>(std::move(sheet.name), std::move(sheet.cells), path));
    return book;
}

const Worksheet& Workbook::Item(int index) const {
    if (index < 1 || index > Count())
        Fail("the workbook " + path_ + " has no worksheet number " + std::to_string(index));
    return *sheets_[static_cast<size_t>(index - 1)];
}

const Worksheet* Workbook::FindByName(const std::string& name) const {
    for (int i = Count(); i >= 1; --i)
        if (EqualsNoCase(sheets_[static_cast<size_t>(i - 1)]->Name(), name))
            return sheets_[static_cast<size_t>(i - 1)].get();
    return nullptr;
}

} // namespace workbook
