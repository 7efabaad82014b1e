// The wizard's sector page (step 33) and futures-group page (step 36).
#include "GroupPages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Util/Text.h"
#include "Util/TextFields.h"
#include "WizardPages.h"
#include "factsheetdb/DbFact.h"

namespace {

// A sector's code is its two digits followed by "00".
bool IsSectorCode(const CString& code) {
    return code == code.Left(2) + "00";
}

} // namespace

// --- the tree pages' common part -------------------------------------------------------------------

TDataSeriesWizardTreeForm::TDataSeriesWizardTreeForm(TComponent* owner, const char* name, const char* caption,
                                                     const char* label, const char* treeName)
    : TDataSeriesWizardForm(owner) {
    SetName(name);
    SetCaption(caption);
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption(label);
    Label1->SetWordWrap(true);
    Label1->SetBounds(88, 12, 380, 16);
    tree_ = new TTreeView(this);
    tree_->SetName(treeName);
    tree_->SetBounds(88, 34, 385, 236);
    tree_->SetMultiSelect(true);
    tree_->SetHideSelection(false);
    tree_->SetIndent(19);
    tree_->OnDblClick = [this](TObject* sender) { NextButtonClick(sender); };
    NextButton->OnClick = [this](TObject* sender) { NextButtonClick(sender); };
    BackButton->OnClick = Bind(this, &TDataSeriesWizardTreeForm::BackButtonClick);
}

void TDataSeriesWizardTreeForm::BackButtonClick(TObject* sender) {
    ResetFilter();
    TWizardForm::BackButtonClick(sender);
}

void TDataSeriesWizardTreeForm::ClearTree() {
    Keys.Clear();
    Nodes.Clear();
    tree_->Clear();
}

// The node carries the index of its key, so a selected node gives its key wherever the tree shows
// it (a group without its sector stands at the top level, after nodes made later).
TTreeNode* TDataSeriesWizardTreeForm::AddNode(TTreeNode* parent, const std::string& text,
                                              const CString& key) {
    TTreeNode* node = tree_->AddChild(parent, text);
    node->Data = reinterpret_cast<void*>(static_cast<intptr_t>(Keys.GetCount()));
    Keys.Add(key);
    Nodes.Add(node);
    return node;
}

const CString& TDataSeriesWizardTreeForm::KeyOf(const TTreeNode* node) const {
    return Keys[static_cast<int>(reinterpret_cast<intptr_t>(node->Data))];
}

void TDataSeriesWizardTreeForm::ShowFromRoot(TTreeNode* root) {
    tree_->FullExpand();
    tree_->SetTopItem(root);
    tree_->SetSelected(root);
}

// --- page 33: stock sectors and industry groups ---------------------------------------------------

TDataSeriesWizardForm33::TDataSeriesWizardForm33(TComponent* owner)
    : TDataSeriesWizardTreeForm(owner, "DataSeriesWizardForm33", "Market Preferences: Stock Sector/Industry",
                                "Please select Stock Sector and/or Industry, if known.", "StockSectorTree") {
    StockSectorTree = &Tree();
}

void TDataSeriesWizardForm33::ResetFilter() {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    if (!d.BySymbol) d.ResultList.Clear();
    d.SectorFilter = "";
    d.IndustryFilter = "";
}

void TDataSeriesWizardForm33::EnterPage(bool movingForward, bool& skip, bool&) {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    const int t = d.MarketType;
    if (d.IsStock == 0 || d.IsOption != 0 || d.BySymbol || t == 4 || t == 6 || (t >= 11 && t <= 14)) {
        ResetFilter();
        skip = true;
        return;
    }
    if (!movingForward) {
        ResetFilter();
        return;
    }
    ClearTree();
    TTreeNode* root = AddNode(nullptr, "Show All", "0000");
    const StockIndustrySectorTable& list = DbFact->IndustryGroups;
    for (size_t i = 0; i < list.size(); ++i) {
        const CString& code = list[i].code;
        TTreeNode* parent = root;
        if (!IsSectorCode(code)) {
            // An industry group hangs below its sector; without one it stands at the top level.
            const CString sector = code.Left(2) + "00";
            parent = nullptr;
            for (int k = 0; k < Keys.GetCount(); ++k)
                if (Keys[k].CompareNoCase(sector) == 0) {
                    parent = Nodes[k];
                    break;
                }
        }
        AddNode(parent, list[i].name.str(), code);
    }
    ShowFromRoot(root);
}

void TDataSeriesWizardForm33::NextButtonClick(TObject* sender) {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    d.SectorFilter = "";
    d.IndustryFilter = "";
    std::string sectors, industries;
    for (int i = StockSectorTree->SelectionCount() - 1; i >= 0; --i) {
        const CString& key = KeyOf(StockSectorTree->Selections(i));
        if (key.CompareNoCase("0000") == 0) {
            // "Show All" restricts nothing, whatever else is selected.
            sectors.clear();
            industries.clear();
            break;
        }
        std::string& text = IsSectorCode(key) ? sectors : industries;
        if (!text.empty()) text += ",";
        text += IsSectorCode(key) ? key.Left(2).str() : key.str();
    }
    d.SectorFilter = sectors.c_str();
    d.IndustryFilter = industries.c_str();
    d.FindMatchingSeries();
    TWizardForm::NextButtonClick(sender);
}

// --- page 36: futures groups -----------------------------------------------------------------------

TDataSeriesWizardForm36::TDataSeriesWizardForm36(TComponent* owner)
    : TDataSeriesWizardTreeForm(owner, "DataSeriesWizardForm36", "Market Preferences: Select Futures Group",
                                "Select Futures Group", "CommoditySectorTree") {
    CommoditySectorTree = &Tree();
    CommoditySectorTree->SetReadOnly(true);
    SetActiveControl(CommoditySectorTree);
}

void TDataSeriesWizardForm36::ResetFilter() {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    if (!d.BySymbol) d.ResultList.Clear();
    d.FuturesGroupFilter = "";
}

ScalingList<CString> TDataSeriesWizardForm36::TreeKeys(const ScalingList<CString>& groupKeys) {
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
        std::vector<std::string> levels;
        for (int i = 0; i < parts.GetCount(); ++i)
            levels.push_back(FoldCase(parts[i].str()));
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
            keys.insert(keys.begin() + long(i), CString(prefix.c_str()));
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

void TDataSeriesWizardForm36::EnterPage(bool movingForward, bool& skip, bool&) {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    d.FuturesGroupFilter = "";
    const int t = d.MarketType;
    if (d.BySymbol || (t >= 3 && t <= 6) || (t >= 11 && t <= 14) || t == 21) {
        skip = true;
        return;
    }
    if (!movingForward) {
        // A tree of the root alone was passed over on the way here: it is passed over again.
        if (Keys.GetCount() == 1) skip = true;
        return;
    }
    if (d.ResultList.GetCount() == 0) d.FindMatchingSeries();
    CDbFact& db = *DbFact;
    ScalingList<CString> groupKeys;
    groupKeys.Reserve(d.ResultList.GetCount());
    for (int i = d.ResultList.GetCount() - 1; i >= 0; --i)
        groupKeys.Add(db.GetCommodityGroupKey(int(d.ResultList[i])));
    const ScalingList<CString> keys = TreeKeys(groupKeys);

    ClearTree();
    // The node of each key (folded), for the parent look-up; every key is there once.
    std::unordered_map<std::string, TTreeNode*> nodeOfKey;
    TTreeNode* root = nullptr;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const CString& key = keys[i];
        TTreeNode* node;
        if (key.IsEmpty()) {
            node = AddNode(nullptr, "All Futures Markets", key);
            if (!root) root = node;
        } else {
            const int bar = key.ReverseFind('|');
            const CString parentKey = bar < 0 ? CString() : key.Left(bar);
            auto found = nodeOfKey.find(FoldCase(parentKey.str()));
            TTreeNode* parent = found == nodeOfKey.end() ? nullptr : found->second;
            const int g = db.FindCommodityGroupKey(key.c_str());
            const std::vector<CString>& names = db.CommodityGroupNames;
            const CString name = g >= 0 ? names[size_t(g)] : names.empty() ? CString() : names.front();
            node = AddNode(parent, name.str(), key);
        }
        nodeOfKey.emplace(FoldCase(key.str()), node);
    }
    ShowFromRoot(root);
    if (Keys.GetCount() == 1) {
        d.FuturesGroupFilter = Keys[0];
        skip = true;
    }
}

void TDataSeriesWizardForm36::NextButtonClick(TObject* sender) {
    TDataSeriesWizardMainForm& d = *DataSeriesWizardMainForm;
    std::string text;
    for (int i = CommoditySectorTree->SelectionCount() - 1; i >= 0; --i) {
        const CString& key = KeyOf(CommoditySectorTree->Selections(i));
        if (key.IsEmpty()) {
            // "All Futures Markets" restricts nothing.
            text.clear();
            break;
        }
        if (!text.empty()) text += ",";
        text += key.str();
    }
    d.FuturesGroupFilter = text.c_str();
    d.FindMatchingSeries();
    TWizardForm::NextButtonClick(sender);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent* owner) {
    return new TDataSeriesWizardForm33(owner);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent* owner) {
    return new TDataSeriesWizardForm36(owner);
}
