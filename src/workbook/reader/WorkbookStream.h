#pragma once
// The workbook stream of an .xls file: the stream of its compound document that holds the BIFF
// records, read through libgsf (the mini stream of small streams included) for the record walk of
// workbook/BiffCells.h.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/BiffCells.h"

namespace workbook {

// A stream's bytes, in memory of their own that is not cleared before the read fills it.
class StreamBytes {
public:
    explicit StreamBytes(size_t size) : data_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
    char* data() { return data_.get(); }
    size_t size() const { return size_; }
    std::string_view View() const { return std::string_view(data_.get(), size_); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// The "Workbook" stream (Excel 97-2003, BIFF8) of the compound document in `file`, else its "Book"
// stream (Excel 5.0/95, BIFF5), either named in any case ("WORKBOOK", "BOOK") as the names of a
// compound document compare: a dual-stream save holds both, and the newer format is read.
// Nothing when the bytes are no compound document that libgsf reads, hold neither stream, or the
// stream cannot be read whole.
std::optional<StreamBytes> WorkbookStream(std::string_view file);

// Reads the workbook in the bytes of an .xls file through the walk of workbook/BiffCells.h into
// `sink`: nothing when it was read whole, else the refusal. A file that holds no workbook stream
// is Damaged, or OtherVersion when it is the bare BIFF records of an Excel 2.1 to 4.0 workbook,
// which no compound document holds.
std::optional<biff::Refusal> ReadWorkbookFile(std::string_view file, biff::CellSink& sink);

} // namespace workbook
