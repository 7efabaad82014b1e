#pragma once
// The wizard's tree pages: stock sectors and industry groups (step 33), which fill SectorFilter and
// IndustryFilter, and futures groups (step 36), which fills FuturesGroupFilter. Each tree is rebuilt
// when the page is entered moving forward; every node carries the index of its key in Keys.
#include <string>

#include "DataSeriesWizardForm.h"
#include "Util/CString.h"
#include "Util/ScalingList.h"

// What the two tree pages share: a label over a multiple-selection tree, the key of every node,
// and Back forgetting the page's filters.
class TDataSeriesWizardTreeForm : public TDataSeriesWizardForm {
public:
    TLabel* Label1;
    // The key of every node in the order the nodes were made, and the nodes in that order.
    ScalingList<CString> Keys;
    ScalingList<TTreeNode*> Nodes;
    virtual void NextButtonClick(TObject* sender) = 0;
    void BackButtonClick(TObject* sender);
    // Forgets the candidates (unless the user typed symbols) and this page's filters.
    virtual void ResetFilter() = 0;

protected:
    TDataSeriesWizardTreeForm(TComponent* owner, WizardChoices* choices, const char* name,
                              const char* caption, const char* label, const char* treeName);
    // The page's tree.
    TTreeView& Tree() { return *tree_; }
    void ClearTree();
    // Appends a node under parent (null: a top-level node) with its key.
    TTreeNode* AddNode(TTreeNode* parent, const std::string& text, const CString& key);
    const CString& KeyOf(const TTreeNode* node) const;
    // Shows the whole tree from its root with the root alone selected.
    void ShowFromRoot(TTreeNode* root);

private:
    TTreeView* tree_;
};

class TDataSeriesWizardForm33 : public TDataSeriesWizardTreeForm {
public:
    explicit TDataSeriesWizardForm33(TComponent* owner, WizardChoices* choices);
    TTreeView* StockSectorTree;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender) override;
    void ResetFilter() override;
};

class TDataSeriesWizardForm36 : public TDataSeriesWizardTreeForm {
public:
    explicit TDataSeriesWizardForm36(TComponent* owner, WizardChoices* choices);
    TTreeView* CommoditySectorTree;
    void EnterPage(bool movingForward, bool& skip, bool& goBack) override;
    void NextButtonClick(TObject* sender) override;
    void ResetFilter() override;
};
