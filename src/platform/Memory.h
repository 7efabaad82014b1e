#pragma once
// Memory that a large buffer is about to be written through: the pages of a fresh allocation made
// ready in one request instead of a page fault at the first store into each page.
#include <cstddef>

namespace platform {

// Buffers smaller than this are left as they are: their few faults cost less than the requests.
constexpr size_t kPrefaultMinimum = size_t(1) << 20;

// The pages a prefaulted range is backed with.
enum class Pages {
    // Large pages for the whole large pages inside the range, where the system offers them: one
    // fault per 2 MB. Where the system has them at hand (memory it used a moment ago) they cost
    // least, but a large page the system must first make (compaction, or on a virtual machine the
    // host backing 2 MB of memory never touched before) can cost several times its small pages.
    Large,
    // Small pages only, whatever the system's transparent huge pages: the range's whole pages are
    // advised against large pages. Small pages come at about the same cost on any machine; for a
    // buffer that a process makes once and fills soon after (the first pass over a large file).
    Small,
};

// For a buffer of at least minimum bytes that is about to be filled: asks the system to
// back the whole pages inside [data, data + size) with present, writable memory now (on large
// pages where it offers them), keeping their contents. Nothing happens for a smaller range or
// where the system refuses (before Linux 5.14); the memory is usable as before either way.
//
// What else becomes present depends on the system's transparent huge pages: the request advises
// large pages only for the whole 2 MB pages inside the range, so where they are "madvise" or
// "never" (or the memory is advised against them) no page outside the range is touched. Where
// they are "always" (or the memory around is advised for them), the system may back the large
// pages that the range's ends fall in whole, so the rest of those large pages becomes present too
// (still with the contents it had); no page beyond them does.
// A caller that fills the whole buffer at once (a file's read) may give a smaller minimum: where a
// fault costs tens of microseconds (a virtual machine), a request pays from a few pages on.
//
// With Pages::Small no large page is asked for and the whole pages inside the range are advised
// against them, so that no page outside the range becomes present whatever the system's setting.
void PrefaultForWriting(void* data, size_t size, size_t minimum = kPrefaultMinimum,
                        Pages pages = Pages::Large);

} // namespace platform
