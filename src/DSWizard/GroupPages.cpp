// The wizard's sector page (step 33) and futures-group page (step 36).
#include "GroupPages.h"

#include "FuturesGroupTree.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Util/Text.h"
#include "Util/TextFields.h"
#include "WizardChoices.h"
#include "WizardPages.h"
#include "factsheetdb/DbFact.h"

namespace {

// A sector's code is its two digits followed by "00".
bool IsSectorCode(const CString& code) {
    // "4500" passes and "4510" does not. The root's "0000" passes as well, so code that treats the
    // root differently has to test for it first.
    return code == code.Left(2) + "00";
}

} // namespace

// --- the tree pages' common part -------------------------------------------------------------------

TDataSeriesWizardTreeForm::TDataSeriesWizardTreeForm(TComponent* owner, WizardChoices* choices,
                                                     const char* name, const char* caption, const char* label,
                                                     const char* treeName)
    : TDataSeriesWizardForm(owner, choices) {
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
    // Keeps the selected nodes visible while a button has the focus.
    tree_->SetHideSelection(false);
    tree_->SetIndent(19);
    tree_->OnDblClick = [this](TObject* sender) { NextButtonClick(sender); };
    NextButton->OnClick = [this](TObject* sender) { NextButtonClick(sender); };
    BackButton->OnClick = Bind(this, &TDataSeriesWizardTreeForm::BackButtonClick);
}

void TDataSeriesWizardTreeForm::BackButtonClick(TObject* sender) {
    // The page's own filter is dropped before the base handler runs, so the page before is entered
    // without it.
    ResetFilter();
    TWizardForm::BackButtonClick(sender);
}

void TDataSeriesWizardTreeForm::ClearTree() {
    // Keys, Nodes and the tree are filled in step by AddNode and must be emptied together: a
    // node's Data is an index into Keys and would otherwise name a wrong key.
    Keys.Clear();
    Nodes.Clear();
    tree_->Clear();
}

// The node carries the index of its key, so a selected node gives its key wherever the tree shows
// it (a group without its sector stands at the top level, after nodes made later).
TTreeNode* TDataSeriesWizardTreeForm::AddNode(TTreeNode* parent, const std::string& text,
                                              const CString& key) {
    TTreeNode* node = tree_->AddChild(parent, text);
    // Data holds a number, not an address, and must not be followed or freed. It is taken before
    // the key is added, so it is that key's own index: the first node gets 0.
    node->Data = reinterpret_cast<void*>(static_cast<intptr_t>(Keys.GetCount()));
    Keys.Add(key);
    Nodes.Add(node);
    return node;
}

const CString& TDataSeriesWizardTreeForm::KeyOf(const TTreeNode* node) const {
    // Holds only for nodes made by AddNode since the last ClearTree. The reference points into
    // Keys, so it should not be kept while nodes are added.
    return Keys[static_cast<int>(reinterpret_cast<intptr_t>(node->Data))];
}

void TDataSeriesWizardTreeForm::ShowFromRoot(TTreeNode* root) {
    // Expanding comes first, as it changes the lines the tree can scroll through. Selecting the
    // root makes it the default answer: Next pressed at once restricts nothing.
    tree_->FullExpand();
    tree_->SetTopItem(root);
    tree_->SetSelected(root);
}

// --- page 33: stock sectors and industry groups ---------------------------------------------------

TDataSeriesWizardForm33::TDataSeriesWizardForm33(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardTreeForm(owner, choices, "DataSeriesWizardForm33",
                                "Market Preferences: Stock Sector/Industry",
                                "Please select Stock Sector and/or Industry, if known.", "StockSectorTree") {
    // Another pointer to the tree the base class made, not a second tree.
    StockSectorTree = &Tree();
}

void TDataSeriesWizardForm33::ResetFilter() {
    WizardChoices& d = Choices();
    // Emptied candidates are searched for again by the next page that needs them, with the filters
    // as they stand then. With BySymbol set they are kept.
    if (!d.BySymbol) d.ResultList.Clear();
    d.SectorFilter = "";
    d.IndustryFilter = "";
}

void TDataSeriesWizardForm33::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    const int t = d.MarketType;
    // Sectors apply only to the stock side without options, and not to every type there: 3 goes on
    // to the tree, 12 is passed over. The reset keeps sectors picked in an earlier pass from
    // restricting a run that never shows this page.
    if (d.IsStock == 0 || d.IsOption != 0 || d.BySymbol || t == 4 || t == 6 || (t >= 11 && t <= 14)) {
        ResetFilter();
        skip = true;
        return;
    }
    // On the way back the tree keeps its nodes and selection; only the filters and candidates they
    // led to are dropped.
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
        // Sectors hang below "Show All". For "4510" the loop looks for "4500" among the keys added
        // so far, so a sector is found only if the table lists it before its groups.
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
    WizardChoices& d = Choices();
    d.SectorFilter = "";
    d.IndustryFilter = "";
    std::string sectors, industries;
    for (int i = StockSectorTree->SelectionCount() - 1; i >= 0; --i) {
        const CString& key = KeyOf(StockSectorTree->Selections(i));
        // The root has to be caught before the sector test, which "0000" would pass, putting "00"
        // into the sector filter.
        if (key.CompareNoCase("0000") == 0) {
            // "Show All" restricts nothing, whatever else is selected.
            sectors.clear();
            industries.clear();
            break;
        }
        // A sector goes in as its two digits, an industry group as its full code: with "4500" and
        // "3510" selected, the sector filter is "45" and the industry filter "3510".
        std::string& text = IsSectorCode(key) ? sectors : industries;
        if (!text.empty()) text += ",";
        text += IsSectorCode(key) ? key.Left(2).str() : key.str();
    }
    d.SectorFilter = sectors.c_str();
    d.IndustryFilter = industries.c_str();
    // Both filters must be stored before this search reads them. It raises when nothing matches,
    // and then the base handler is not reached.
    FindMatchingSeries(d);
    TWizardForm::NextButtonClick(sender);
}

// --- page 36: futures groups -----------------------------------------------------------------------

TDataSeriesWizardForm36::TDataSeriesWizardForm36(TComponent* owner, WizardChoices* choices)
    : TDataSeriesWizardTreeForm(owner, choices, "DataSeriesWizardForm36",
                                "Market Preferences: Select Futures Group", "Select Futures Group",
                                "CommoditySectorTree") {
    CommoditySectorTree = &Tree();
    // The captions cannot be edited in place; selecting still works.
    CommoditySectorTree->SetReadOnly(true);
    SetActiveControl(CommoditySectorTree);
}

void TDataSeriesWizardForm36::ResetFilter() {
    WizardChoices& d = Choices();
    if (!d.BySymbol) d.ResultList.Clear();
    d.FuturesGroupFilter = "";
}

void TDataSeriesWizardForm36::EnterPage(bool movingForward, bool& skip, bool&) {
    WizardChoices& d = Choices();
    // Cleared ahead of every return, so the search below and a page passed over are free of the
    // group picked earlier.
    d.FuturesGroupFilter = "";
    const int t = d.MarketType;
    // The type alone decides here, not IsStock: 12 is passed over, 7 goes on.
    if (d.BySymbol || (t >= 3 && t <= 6) || (t >= 11 && t <= 14) || t == 21) {
        skip = true;
        return;
    }
    if (!movingForward) {
        // A tree of the root alone was passed over on the way here: it is passed over again.
        if (Keys.GetCount() == 1) skip = true;
        return;
    }
    if (d.ResultList.GetCount() == 0) FindMatchingSeries(d);
    CDbFact& db = *DbFact;
    ScalingList<CString> groupKeys;
    groupKeys.Reserve(d.ResultList.GetCount());
    // One key for each candidate, repeats included. FuturesGroupTreeKeys sorts and merges them, so
    // the order they are added in does not matter.
    for (int i = d.ResultList.GetCount() - 1; i >= 0; --i)
        groupKeys.Add(db.GetCommodityGroupKey(int(d.ResultList[i])));
    const ScalingList<CString> keys = FuturesGroupTreeKeys(groupKeys);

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
            // The keys arrive with parents before children, so the parent's node is already in the
            // map: "A|X" finds "A", and "A" has the empty parent key and finds the root.
            auto found = nodeOfKey.find(FoldCase(ParentGroupKey(key).str()));
            TTreeNode* parent = found == nodeOfKey.end() ? nullptr : found->second;
            const int g = db.FindCommodityGroupKey(key.c_str());
            const std::vector<CString>& names = db.CommodityGroupNames;
            // A group the database does not find shows the first group name, or an empty caption
            // when there are no names at all.
            const CString name = g >= 0 ? names[size_t(g)] : names.empty() ? CString() : names.front();
            node = AddNode(parent, name.str(), key);
        }
        nodeOfKey.emplace(FoldCase(key.str()), node);
    }
    ShowFromRoot(root);
    // A single key is the root's, meaning no candidate belongs to a group and there is nothing to
    // choose. Keys[0] is then the empty key, so the filter restricts nothing.
    if (Keys.GetCount() == 1) {
        d.FuturesGroupFilter = Keys[0];
        skip = true;
    }
}

void TDataSeriesWizardForm36::NextButtonClick(TObject* sender) {
    WizardChoices& d = Choices();
    std::string text;
    // Selections are read from last to first, but the root ends the loop wherever it stands,
    // because the text gathered so far is thrown away.
    for (int i = CommoditySectorTree->SelectionCount() - 1; i >= 0; --i) {
        const CString& key = KeyOf(CommoditySectorTree->Selections(i));
        if (key.IsEmpty()) {
            // "All Futures Markets" restricts nothing.
            text.clear();
            break;
        }
        if (!text.empty()) text += ",";
        // The whole path goes in, with '|' between levels and ',' between groups: "A|X" and "B",
        // selected in that order, give "B,A|X".
        text += key.str();
    }
    d.FuturesGroupFilter = text.c_str();
    FindMatchingSeries(d);
    TWizardForm::NextButtonClick(sender);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm33(TComponent* owner, WizardChoices* choices) {
    return new TDataSeriesWizardForm33(owner, choices);
}

TDataSeriesWizardForm* MakeDataSeriesWizardForm36(TComponent* owner, WizardChoices* choices) {
    return new TDataSeriesWizardForm36(owner, choices);
}
