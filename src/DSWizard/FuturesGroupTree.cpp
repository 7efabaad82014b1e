// The keys of the futures-group tree.
#include "FuturesGroupTree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Util/Text.h"
#include "Util/TextFields.h"

ScalingList<CString> FuturesGroupTreeKeys(const ScalingList<CString>& groupKeys) {
    // Each key as its levels in folded case. Sorting level by level puts every group right after
    // its parent and before the parent's next sibling (a plain text sort would put "A B" between
    // "A" and "A|X", as '|' sorts after the letters), so the order the nodes are made in is the
    // order the tree shows them in.
    struct Entry {
        CString key;
        std::vector<std::string> levels;
    };
    auto levelsOf = [](const CString& key) {
        ScalingList<CString> parts;
        SplitByChar(key, '|', parts, false);
        // The root's empty key is one empty level, the first level of "|X": X hangs below the root.
        std::vector<std::string> levels;
        for (int i = 0; i < parts.GetCount(); ++i)
            levels.push_back(FoldCase(parts[i].str()));
        if (levels.empty()) levels.emplace_back();
        return levels;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(groupKeys.GetCount()) + 1);
    entries.push_back({CString(), levelsOf(CString())});
    for (int i = 0; i < groupKeys.GetCount(); ++i)
        entries.push_back({groupKeys[i], levelsOf(groupKeys[i])});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.levels != b.levels) return a.levels < b.levels;
        return a.key.Compare(b.key) < 0;
    });
    // A group met once per market becomes one node.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.levels == b.levels; }),
                  entries.end());

    // Missing ancestors: where a key's parent is neither the key before it nor one of that key's
    // ancestors, the first level the two do not share is added before it; the added key is then
    // compared with the same key, until every level has its group.
    std::vector<CString> keys;
    std::vector<std::vector<std::string>> levels;
    for (const Entry& e : entries) {
        keys.push_back(e.key);
        levels.push_back(e.levels);
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const std::vector<std::string>& before = levels[i - 1];
        const std::vector<std::string> current = levels[i];
        if (current.size() < 2) continue; // a first-level group hangs below the root
        const size_t limit = std::min(current.size() - 1, before.size());
        size_t agree = 0;
        while (agree < limit && before[agree] == current[agree])
            ++agree;
        if (agree + 1 < current.size()) {
            ScalingList<CString> parts;
            SplitByChar(keys[i], '|', parts, false);
            std::string prefix;
            for (size_t k = 0; k <= agree; ++k)
                prefix += (k ? "|" : "") + parts[static_cast<int>(k)].str();
            keys.insert(keys.begin() + long(i), CString(prefix));
            levels.insert(levels.begin() + long(i),
                          std::vector<std::string>(current.begin(), current.begin() + long(agree) + 1));
        }
    }
    ScalingList<CString> result;
    result.Reserve(static_cast<int>(keys.size()));
    for (const CString& key : keys)
        result.Add(key);
    return result;
}

CString ParentGroupKey(const CString& key) {
    const int bar = key.ReverseFind('|');
    return bar < 0 ? CString() : key.Left(bar);
}
