// What a save writes of the commodity lines: the whole list as a file, or this program's changes
// made on the file as another program may have left it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CommodityLines.h"

using namespace commodity_lines;

namespace {

// A written line is one line whatever this program put into it: a line break inside it becomes a
// blank, as the load reads it.
void AppendAsOneLine(std::string& out, std::string_view line) {
    const size_t from = out.size();
    out += line;
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
}

} // namespace

std::string CommodityLineList::Text() const {
    std::string out;
    ForEachLine([&](size_t, std::string_view line) {
        AppendAsOneLine(out, line);
        out += "\r\n";
    });
    return out;
}

std::string commodity_lines::ReplaceField(std::string_view line, int k, std::string_view text) {
    std::string replacement(text);
    std::replace(replacement.begin(), replacement.end(), ',', ' ');
    std::vector<std::string_view> fields;
    if (!line.empty()) {
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (line.back() == ',') fields.pop_back();
    }
    if (k >= 1) {
        if (fields.size() < static_cast<size_t>(k)) fields.resize(static_cast<size_t>(k));
        fields[static_cast<size_t>(k - 1)] = replacement;
    }
    std::string rebuilt;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) rebuilt += ',';
        rebuilt += fields[i];
    }
    return rebuilt;
}

std::string CommodityLineList::ApplyChangesTo(std::string_view current) const {
    // This program's changes, by ascending number.
    std::vector<std::pair<size_t, const Changed*>> changes;
    for (const auto& [number, change] : changed_)
        if (change.line != change.loaded) changes.emplace_back(number, &change);
    if (changes.empty()) return std::string(current);
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The file's lines with their numbers, read as a load reads them (-1: no number).
    struct FileLine {
        size_t begin, end; // end: after its line feed
        int64_t number;
        std::string_view content; // as a load holds it
    };
    std::string cleaned(current);
    CleanText(cleaned.data(), cleaned.size());
    std::vector<FileLine> lines;
    for (size_t start = 0; start < cleaned.size();) {
        const CutLine line = CutLineAt(cleaned, start);
        int64_t number = -1;
        if (!line.content.empty()) {
            const LeadingNumber n = ReadLeadingNumber(line.content);
            if (!n.negative) number = n.value;
        }
        lines.push_back({start, line.next, number, line.content});
        start = line.next;
    }
    // A last line without its line feed may be one that its writer has not finished: as a load
    // reads the file, it is the line of its number only where no earlier line holds that number,
    // and a change replaces the earlier line. It stays the file's last line with its bytes as they
    // are, so that the writer's next bytes still follow it; this program's new lines go in front
    // of it. A removed market loses it with every other line of its number.
    const size_t open = !lines.empty() && current.back() != '\n' && !lines.back().content.empty()
                            ? lines.size() - 1
                            : lines.size();
    auto endingOf = [&](const FileLine& l) {
        if (l.end == l.begin || current[l.end - 1] != '\n') return std::string_view();
        const size_t from = l.end - 1 > l.begin && current[l.end - 2] == '\r' ? l.end - 2 : l.end - 1;
        return current.substr(from, l.end - from);
    };
    std::string_view eol = "\r\n";
    for (const FileLine& l : lines)
        if (!endingOf(l).empty()) {
            eol = endingOf(l);
            break;
        }

    // What becomes of each file line: kept, replaced by a changed line, or removed; and the new
    // lines, each in front of the first line whose number is higher (the running maximum of the
    // numbers rises where that is).
    enum : uint8_t { Keep, Replace, Remove };
    std::vector<uint8_t> fate(lines.size(), Keep);
    std::vector<std::string> replacement(lines.size());
    std::vector<std::pair<size_t, const std::string*>> inserts; // (before line, line)
    std::unordered_map<int64_t, std::vector<size_t>> linesOf;
    for (const auto& [number, change] : changes)
        linesOf[static_cast<int64_t>(number)];
    for (size_t i = 0; i < lines.size(); ++i) {
        auto it = linesOf.find(lines[i].number);
        if (it != linesOf.end()) it->second.push_back(i);
    }
    std::vector<int64_t> highestSoFar(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        highestSoFar[i] = std::max(lines[i].number, i ? highestSoFar[i - 1] : int64_t(-1));
    for (const auto& [number, change] : changes) {
        const std::vector<size_t>& at = linesOf[static_cast<int64_t>(number)];
        if (change->line.empty()) {
            for (size_t i : at)
                fate[i] = Remove;
        } else if (!at.empty()) {
            const size_t i = at.back() == open && at.size() > 1 ? at[at.size() - 2] : at.back();
            if (change->whole || change->fields.empty()) {
                replacement[i] = change->line;
            } else {
                // A field change is made on the line as the file holds it now.
                std::string rebuilt(lines[i].content);
                for (const auto& [field, text] : change->fields)
                    rebuilt = ReplaceField(rebuilt, field, text);
                if (rebuilt == lines[i].content) continue; // the file holds the change already
                replacement[i] = std::move(rebuilt);
            }
            fate[i] = Replace;
        } else {
            const auto before =
                std::upper_bound(highestSoFar.begin(), highestSoFar.end(), static_cast<int64_t>(number));
            inserts.emplace_back(std::min(static_cast<size_t>(before - highestSoFar.begin()), open),
                                 &change->line);
        }
    }

    std::string out;
    out.reserve(current.size() + changes.size() * 64);
    size_t next = 0;
    for (size_t i = 0; i <= lines.size(); ++i) {
        for (; next < inserts.size() && inserts[next].first == i; ++next) {
            if (!out.empty() && out.back() != '\n') out += eol;
            AppendAsOneLine(out, *inserts[next].second);
            out += eol;
        }
        if (i == lines.size()) break;
        const FileLine& l = lines[i];
        if (fate[i] == Keep) {
            out += current.substr(l.begin, l.end - l.begin);
        } else if (fate[i] == Replace) {
            AppendAsOneLine(out, replacement[i]);
            out += endingOf(l);
        }
    }
    return out;
}
