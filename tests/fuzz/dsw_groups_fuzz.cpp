// Fuzzes the futures-group tree's keys with the group keys of the candidate markets, one per line
// (any bytes, "|" between levels). Checked: the root's empty key comes first; every given key is
// there and no group twice (without regard to case); every group's parent comes before it, and each
// group follows its parent or one of its parent's earlier descendants, so the order the nodes are
// made in is the order the tree shows them in.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "DSWizard/FuturesGroupTree.h"
#include "FuzzSupport.h"
#include "Util/Text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& key) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, EscapeControlBytes(key).c_str());
    std::abort();
}

// Whether key is ancestor itself or lies below it (levels compared without regard to case).
bool IsAtOrBelow(const std::string& key, const std::string& ancestor) {
    if (ancestor.empty()) return true;
    return key.size() >= ancestor.size() && EqualsNoCase(key.substr(0, ancestor.size()), ancestor) &&
           (key.size() == ancestor.size() || key[ancestor.size()] == '|');
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("ancestors", "AG|GR|CORN\nAG|LV\n");
    sink.Add("repeats", "IX|US\nix|us\nIX|US\nIX\n");
    sink.Add("order", "IXB\nIX|US\nIX\nEN\n\nEN|NG|HH\n");
    sink.Add("bars", "|\n||\nA||B\n|A\nA|\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::Bytes(data, size));
    ScalingList<CString> given;
    std::set<std::string> wanted;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string key = text.substr(start, end - start);
        given.Add(CString(key));
        wanted.insert(FoldCase(key));
        start = end + 1;
    }
    const ScalingList<CString> keys = FuturesGroupTreeKeys(given);
    if (keys.GetCount() == 0 || !keys[0].IsEmpty()) Fail("the root's key is not first", "");
    std::set<std::string> seen;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const std::string key = keys[i].str();
        if (!seen.insert(FoldCase(key)).second) Fail("a group comes twice", key);
        if (i == 0) continue;
        const std::string parent = ParentGroupKey(keys[i]).str();
        if (!seen.count(FoldCase(parent))) Fail("a group comes before its parent", key);
        if (!IsAtOrBelow(keys[i - 1].str(), parent)) Fail("a group is apart from its parent's subtree", key);
    }
    for (const std::string& key : wanted)
        if (!seen.count(key)) Fail("a given group is missing", key);
    return 0;
}
