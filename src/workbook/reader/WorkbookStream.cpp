// The workbook stream of an .xls file's compound document, through libgsf.
#include "WorkbookStream.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>

#include "platform/Memory.h"

namespace workbook {

namespace {

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

// The stream of the document named `name` without regard to case ("WORKBOOK" is "Workbook"), as
// the names of a compound document compare.
GsfInput* ChildNamed(GsfInfile* document, const char* name) {
    const int count = gsf_infile_num_children(document);
    for (int i = 0; i < count; ++i) {
        const char* child = gsf_infile_name_by_index(document, i);
        if (child && g_ascii_strcasecmp(child, name) == 0) return gsf_infile_child_by_index(document, i);
    }
    return nullptr;
}

} // namespace

std::optional<StreamBytes> WorkbookStream(std::string_view file) {
    static const bool initialised = (gsf_init(), true);
    (void)initialised;
    // The memory input reads `file` in place: it lives as long as this call.
    Ref<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()),
                                             static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) return std::nullopt;
    GError* error = nullptr;
    Ref<GsfInfile> document(gsf_infile_msole_new(input.get(), &error));
    if (error) g_error_free(error);
    if (!document) return std::nullopt;
    Ref<GsfInput> stream(ChildNamed(document.get(), "Workbook"));
    if (!stream) stream.reset(ChildNamed(document.get(), "Book"));
    if (!stream) return std::nullopt;
    // A stream's sectors are sectors of the file: a larger size is a damaged directory entry.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || static_cast<uint64_t>(size) > file.size()) return std::nullopt;
    // Memory that the read fills whole, not cleared before it; a large stream's pages made present
    // in one request, small pages as for a buffer that a process fills once (the reader program's
    // memory is fresh), instead of a fault at each.
    StreamBytes bytes(static_cast<size_t>(size));
    platform::PrefaultForWriting(bytes.data(), bytes.size(), platform::kPrefaultMinimum,
                                 platform::Pages::Small);
    if (size > 0 &&
        !gsf_input_read(stream.get(), static_cast<size_t>(size), reinterpret_cast<guint8*>(bytes.data())))
        return std::nullopt;
    return bytes;
}

std::optional<biff::Refusal> ReadWorkbookFile(std::string_view file, biff::CellSink& sink) {
    if (const std::optional<StreamBytes> stream = WorkbookStream(file))
        return biff::ReadCells(stream->View(), sink);
    if (biff::BeginsWithOlderBof(file)) {
        std::optional<biff::Refusal> refusal = biff::ReadCells(file.substr(0, 64), sink);
        if (refusal && refusal->reason == biff::Refusal::Reason::OtherVersion) return refusal;
    }
    return biff::Refusal{};
}

} // namespace workbook
