#pragma once
// Memory that a large buffer is about to be written through: the pages of a fresh allocation made
// ready in one request instead of a page fault at the first store into each page.
#include <cstddef>

namespace platform {

// Buffers smaller than this are left as they are: their few faults cost less than the requests.
constexpr size_t kPrefaultMinimum = size_t(1) << 20;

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
void PrefaultForWriting(void* data, size_t size, size_t minimum = kPrefaultMinimum);

} // namespace platform
