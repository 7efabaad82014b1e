#include "ListsInOut.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace factsheet_browser {

std::string SymbolListToken(const std::string& line) {
    const size_t end = line.find_first_of(", \t\r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

int MarketNumberOfToken(const std::string& token) {
    if (token.empty()) return 0;
    long long value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

namespace {

// The characters a cell of the exported table drops: its separator and line breaks. Every one sorts
// at or before ',', so most bytes are passed by one test.
bool DroppedFromExport(char c) {
    return static_cast<unsigned char>(c) <= ',' && (c == ',' || c == '\r' || c == '\n');
}

} // namespace

size_t CountDroppedFromExport(std::string_view text, platform::VectorForm form) {
    const char* p = text.data();
    const size_t n = text.size();
    size_t count = 0, i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (platform::RunsSse2(form) && n - i >= 16) {
        // Up to 255 blocks are counted in the sixteen byte lanes (a hit is -1, subtracted), then
        // the lanes are summed.
        const size_t end = i + std::min<size_t>((n - i) / 16, 255) * 16;
        __m128i lanes = zero;
        for (; i < end; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hits =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, comma),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
            lanes = _mm_sub_epi8(lanes, hits);
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#else
    (void)form; // only the plain form
#endif
    // The plain form, and the SSE2 form's last bytes.
    for (; i < n; ++i)
        count += DroppedFromExport(p[i]);
    return count;
}

std::string ExportCellText(std::string text) {
    std::erase_if(text, DroppedFromExport);
    return text;
}

void AppendExportCell(std::string& out, std::string_view text) {
    const size_t start = out.size();
    out += text;
    EndExportCell(out, start);
}

void EndExportCell(std::string& out, size_t start) {
    size_t at = start;
    while (at < out.size() && !DroppedFromExport(out[at]))
        ++at;
    if (at < out.size())
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), DroppedFromExport),
                  out.end());
    out += ',';
}

void EndExportCells(std::string& out, size_t start, const size_t* commas, size_t count) {
    // The line's own commas are all it drops when the count says so: the usual line.
    if (CountDroppedFromExport(std::string_view(out).substr(start)) == count) return;
    char* p = out.data();
    size_t kept = start, next = 0;
    for (size_t at = start; at < out.size(); ++at) {
        if (next < count && at == commas[next]) {
            ++next;
            p[kept++] = ',';
        } else if (!DroppedFromExport(p[at])) {
            p[kept++] = p[at];
        }
    }
    out.resize(kept);
}

std::string ExportTableText(int rows, int cols, const std::function<std::string(int col, int row)>& cellText,
                            const std::function<bool(int row)>& rowDone) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < cols; ++c)
            AppendExportCell(out, cellText(c, r));
        out += "\r\n";
        if (rowDone && !rowDone(r)) break;
    }
    return out;
}

std::string CsvFileName(const std::string& chosen) {
    const size_t slash = chosen.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (chosen.find('.', nameStart) != std::string::npos) return chosen;
    return chosen + ".csv";
}

} // namespace factsheet_browser
