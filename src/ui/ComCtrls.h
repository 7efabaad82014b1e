#pragma once
// Page controls with tab sheets, and tree views.
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"

class TPageControl;

// One page of a page control; controls are placed on it like on a panel.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TPageControl* pageControl);
    ~TTabSheet() override;
    void SetCaption(const std::string& caption) override;
    TPageControl* PageControl() const { return pageControl_; }
    int PageIndex() const;

private:
    TPageControl* pageControl_;
};

// Tabbed pages. Setting the active page from code fires no OnChange; the user's choice does
// (after OnChanging, which may refuse it).
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TWinControl* parent);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TNotifyEvent OnChange;
    TCloseQueryEvent OnChanging;

private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    bool syncing_ = false;
    int shown_ = -1;
};

class TTreeView;

// A node of a tree view; the tree owns its nodes.
class TTreeNode {
public:
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const { return children_.at(static_cast<size_t>(index)); }
    // The position in the whole tree, counting every node above it (parents before children).
    int AbsoluteIndex() const;
    bool Selected() const;
    void SetSelected(bool selected);
    void Expand(bool recursive);
    void* Data = nullptr;

private:
    friend class TTreeView;
    TTreeView* tree_ = nullptr;
    TTreeNode* parent_ = nullptr;
    std::vector<TTreeNode*> children_;
    std::string text_;
    void* item_ = nullptr; // the Qt item
};

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TWinControl* parent);
    ~TTreeView() override;
    // Adds a node as the last child of parent (null: a top-level node).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();
    int Count() const { return static_cast<int>(nodes_.size()); }
    // The node at an absolute index.
    TTreeNode* Item(int absoluteIndex) const;
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);
    void SetReadOnly(bool readOnly);
    void SetHideSelection(bool hide);
    void SetIndent(int indent);
    // The focused / first selected node, or null; setting it selects that node alone.
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The selected nodes in the order the user (or the code) selected them.
    int SelectionCount() const { return static_cast<int>(selection_.size()); }
    TTreeNode* Selections(int index) const { return selection_.at(static_cast<size_t>(index)); }
    void FullExpand();
    // Scrolls so that node is the first visible one.
    void SetTopItem(TTreeNode* node);
    TNotifyEvent OnChange;

    // Internal.
    TTreeNode* NodeOf(void* item) const;

protected:
    bool ClickOnMouseUp() const override { return false; }
    bool WantsKey(uint16_t key) const override;

private:
    friend class TTreeNode;
    void SelectionChanged();
    std::vector<std::unique_ptr<TTreeNode>> nodes_;
    std::vector<TTreeNode*> selection_;
    bool multiSelect_ = false;
    bool syncing_ = false;
};
