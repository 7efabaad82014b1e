// Page controls and tree views on Qt widgets.
#include "ui/ComCtrls.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TPageControl and TTabSheet
// ---------------------------------------------------------------------------------------------

TPageControl::TPageControl(TWinControl* parent)
    : TWinControl(parent, new QTabWidget(parent->ClientWidget())) {
    auto* t = static_cast<QTabWidget*>(widget_);
    UseNativeInput({t->tabBar()});
    QObject::connect(t, &QTabWidget::currentChanged, [this, t](int index) {
        // Qt calls this for switches made by code as well as by the user. During teardown, or
        // while syncing_ is set, only shown_ is brought up to date and no event fires.
        if (Destroying() || syncing_) {
            shown_ = index;
            return;
        }
        // The user's choice: OnChanging may refuse it.
        bool allow = true;
        Fire(OnChanging, this, allow);
        // Qt has already switched by the time OnChanging runs, so a refusal means switching back.
        // With page 0 shown and page 2 clicked, index is 2 and shown_ still 0; setCurrentIndex(0)
        // re-enters this handler, where syncing_ keeps it from asking again.
        if (!allow && shown_ >= 0 && shown_ < t->count()) {
            syncing_ = true;
            t->setCurrentIndex(shown_);
            syncing_ = false;
            return;
        }
        shown_ = index;
        Fire(OnChange, this);
    });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // The sheets go while the list of pages still exists.
    MarkDestroying();
    // Each sheet's destructor erases itself from pages_, a member that is already gone when the
    // base class destructor runs. Marking comes first so that tab changes caused by the removal
    // fire no events.
    DestroyComponents();
}

TTabSheet* TPageControl::ActivePage() const {
    int i = ActivePageIndex();
    return i >= 0 ? pages_[static_cast<size_t>(i)] : nullptr;
}

// Matches the current widget against pages_ instead of trusting Qt's index, so the result is
// always valid for pages_; -1 when there is no page.
int TPageControl::ActivePageIndex() const {
    auto* t = static_cast<QTabWidget*>(widget_);
    QWidget* w = t->currentWidget();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->Widget() == w) return static_cast<int>(i);
    return -1;
}

// Switching from code fires neither OnChanging nor OnChange, because syncing_ is set around the
// call. A null page is ignored.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (!page) return;
    syncing_ = true;
    static_cast<QTabWidget*>(widget_)->setCurrentWidget(page->Widget());
    syncing_ = false;
}

void TPageControl::SetActivePageIndex(int index) {
    if (index >= 0 && index < PageCount()) SetActivePage(pages_[static_cast<size_t>(index)]);
}

TTabSheet::TTabSheet(TPageControl* pc) : TWinControl(pc, new QWidget), pageControl_(pc) {
    widget_->setAutoFillBackground(true);
    // The sheet is listed before its tab exists. Adding the first tab makes Qt select it and emit
    // currentChanged at once; syncing_ turns that into a mere update of shown_ to 0.
    pc->pages_.push_back(this);
    pc->syncing_ = true;
    static_cast<QTabWidget*>(pc->Widget())->addTab(widget_, QString());
    pc->syncing_ = false;
}

// The page control must still be alive here, since its list is edited through pageControl_.
TTabSheet::~TTabSheet() {
    auto& v = pageControl_->pages_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TTabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    auto* t = static_cast<QTabWidget*>(pageControl_->Widget());
    // The tab is found by its widget, since positions shift when other sheets go. Without a tab
    // only caption_ changes.
    int i = t->indexOf(widget_);
    if (i >= 0) t->setTabText(i, ToQ(caption));
}

int TTabSheet::PageIndex() const {
    auto& v = pageControl_->pages_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// ---------------------------------------------------------------------------------------------
// TTreeView
// ---------------------------------------------------------------------------------------------

namespace {
// item_ is an untyped pointer; the cast is valid because AddChild stores a QTreeWidgetItem there.
QTreeWidgetItem* ItemOf(const TTreeNode* n, void* item) {
    (void)n;
    return static_cast<QTreeWidgetItem*>(item);
}
} // namespace

void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    ItemOf(this, item_)->setText(0, ToQ(text));
}

int TTreeNode::AbsoluteIndex() const {
    // Parents come before their children, children in order: a walk of the whole tree.
    int index = 0, found = -1;
    // Counts nodes depth first, collapsed ones included. If A and B are top nodes and A has the
    // child A1, then A is 0, A1 is 1 and B is 2, even when A1 was added last. Once found is set,
    // the remaining calls return at once.
    std::function<void(const TTreeNode*)> walk = [&](const TTreeNode* n) {
        if (found >= 0) return;
        if (n == this) {
            found = index;
            return;
        }
        ++index;
        for (const TTreeNode* c : n->children_)
            walk(c);
    };
    for (int i = 0; i < tree_->Count() && found < 0; ++i) {
        TTreeNode* top = tree_->nodes_[static_cast<size_t>(i)].get();
        // nodes_ holds children too, in order of creation; they are reached through their parents,
        // so starting a walk from one would count it twice.
        if (!top->parent_) walk(top);
    }
    return found;
}

bool TTreeNode::Selected() const {
    return ItemOf(this, item_)->isSelected();
}

void TTreeNode::SetSelected(bool selected) {
    // Qt reports the change through itemSelectionChanged, so setting this from code can fire the
    // tree's OnChange.
    ItemOf(this, item_)->setSelected(selected);
}

void TTreeNode::Expand(bool recursive) {
    ItemOf(this, item_)->setExpanded(true);
    if (recursive)
        for (TTreeNode* c : children_)
            c->Expand(true);
}

TTreeView::TTreeView(TWinControl* parent) : TWinControl(parent, new QTreeWidget(parent->ClientWidget())) {
    auto* t = static_cast<QTreeWidget*>(widget_);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UseNativeInput({t->viewport()});
    SetParentColor(false);
    SetColor(clWindow);
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, [this] {
        if (!Destroying()) SelectionChanged();
    });
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    // From here on SelectionChanged returns at once, so a signal during teardown neither reads the
    // nodes nor fires OnChange.
    syncing_ = true;
    selection_.clear();
}

// nodes_ owns the node, while the parent's children_ and the caller hold plain pointers. These
// stay valid as nodes_ grows, because only the unique_ptrs move. A null parent makes a top-level
// node.
TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text) {
    auto node = std::make_unique<TTreeNode>();
    node->tree_ = this;
    node->parent_ = parent;
    node->text_ = text;
    auto* t = static_cast<QTreeWidget*>(widget_);
    QTreeWidgetItem* item =
        parent ? new QTreeWidgetItem(ItemOf(parent, parent->item_)) : new QTreeWidgetItem(t);
    item->setText(0, ToQ(text));
    node->item_ = item;
    // Must precede the move into nodes_, which leaves node empty.
    if (parent) parent->children_.push_back(node.get());
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

void TTreeView::Clear() {
    // Deleting the items can change the selection while the nodes still point at them; syncing_
    // keeps SelectionChanged from asking a deleted item for its state. OnChange does not fire for
    // a clear.
    syncing_ = true;
    static_cast<QTreeWidget*>(widget_)->clear();
    nodes_.clear();
    selection_.clear();
    syncing_ = false;
}

// Every candidate walks the tree to work out its index, so calling this in a loop over a large
// tree is costly. An index past the end gives null.
TTreeNode* TTreeView::Item(int absoluteIndex) const {
    for (const auto& n : nodes_)
        if (n->AbsoluteIndex() == absoluteIndex) return n.get();
    return nullptr;
}

TTreeNode* TTreeView::NodeOf(void* item) const {
    for (const auto& n : nodes_)
        if (n->item_ == item) return n.get();
    return nullptr;
}

void TTreeView::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    static_cast<QTreeWidget*>(widget_)->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
}

void TTreeView::SetReadOnly(bool) {
    static_cast<QTreeWidget*>(widget_)->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TTreeView::SetHideSelection(bool hide) {
    // Qt shows the selection of an unfocused view in the inactive colours; keep it visible.
    QPalette pal = widget_->palette();
    if (!hide) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
    }
    widget_->setPalette(pal);
}

void TTreeView::SetIndent(int indent) {
    static_cast<QTreeWidget*>(widget_)->setIndentation(indent);
}

TTreeNode* TTreeView::Selected() const {
    auto* t = static_cast<QTreeWidget*>(widget_);
    // With multiple selection the current item may be unselected. After picking A, B and C and
    // then deselecting C with Ctrl, C is still current, so the answer is A, the earliest pick that
    // remains.
    if (QTreeWidgetItem* cur = t->currentItem(); cur && cur->isSelected()) return NodeOf(cur);
    return selection_.empty() ? nullptr : selection_.front();
}

void TTreeView::SetSelected(TTreeNode* node) {
    auto* t = static_cast<QTreeWidget*>(widget_);
    // syncing_ is not set here, so OnChange can run at this point with nothing selected, and again
    // once the new node is selected. A null node just clears the selection.
    t->clearSelection();
    if (!node) return;
    t->setCurrentItem(ItemOf(node, node->item_));
    ItemOf(node, node->item_)->setSelected(true);
}

void TTreeView::SelectionChanged() {
    if (syncing_) return;
    // Keep the order of selection: drop what left it, append what joined it.
    selection_.erase(
        std::remove_if(selection_.begin(), selection_.end(), [](TTreeNode* n) { return !n->Selected(); }),
        selection_.end());
    // With A and B selected, dropping A and adding C gives B, C. Nodes that join together, as in a
    // range selection, are appended in order of creation.
    for (const auto& n : nodes_)
        if (n->Selected() && std::find(selection_.begin(), selection_.end(), n.get()) == selection_.end())
            selection_.push_back(n.get());
    Fire(OnChange, this);
}

void TTreeView::FullExpand() {
    static_cast<QTreeWidget*>(widget_)->expandAll();
}

void TTreeView::SetTopItem(TTreeNode* node) {
    if (node)
        static_cast<QTreeWidget*>(widget_)->scrollToItem(ItemOf(node, node->item_),
                                                         QAbstractItemView::PositionAtTop);
}

bool TTreeView::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}
