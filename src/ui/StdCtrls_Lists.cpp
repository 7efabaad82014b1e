// The standard lists on Qt widgets: combo boxes and list boxes.
#include "ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TComboBox
// ---------------------------------------------------------------------------------------------

namespace {
// A drop-down list whose shown text, when it is wider than the field beside the button, is drawn
// in the narrow variant of the face: the forms' combo boxes were sized for the narrower Windows
// faces ("All Commodity Types" in a 121-pixel box).
class FittingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // An editable box goes to the stock painting, because its text is drawn by the embedded line
    // edit and not by the label below. Otherwise frame and button are drawn first and the label
    // last, with the font changed only on the painter, so the widget's own font and size hints
    // stay as they are.
    void paintEvent(QPaintEvent* event) override {
        if (isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter p(this);
        p.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        // The style decides how wide the button is, so it is asked for the field. With a field of
        // 100 pixels, a text of 96 keeps the normal face and one of 97 is drawn narrow.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // The label keeps a few pixels of the field for its margins.
        if (fontMetrics().horizontalAdvance(opt.currentText) > field.width() - 4)
            p.setFont(NarrowVariant(font()));
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};
} // namespace

// The base holds the Qt widget in widget_, and the methods here cast it back to QComboBox without
// a check, so the type created here and those casts must agree.
TComboBox::TComboBox(TWinControl* parent, TComboBoxStyle style)
    : TWinControl(parent, new FittingComboBox(parent->ClientWidget())), style_(style) {
    auto* c = static_cast<QComboBox*>(widget_);
    // Return in an editable box would otherwise add the typed text to Qt's list behind the back of
    // items_, and the row numbers of the two would no longer match.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(8);
    UseNativeInput();
    SetParentColor(false);
    SetColor(clWindow);
    SetStyle(style);
    // Edits go to items_ first and reach the widget through this hook. It is set after the widget
    // has been configured.
    items_.OnChange = [this](TStrings::Change ch, int i) { ItemsChanged(ch, i); };
    // Only the user's choice counts as a change.
    QObject::connect(c, &QComboBox::activated, [this](int) {
        // Qt has already moved the current row when this signal comes, so both handlers see the
        // new choice, OnSelect before OnChange.
        if (Destroying()) return;
        Fire(OnSelect, this);
        Fire(OnChange, this);
    });
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
    // items_ outlives this body, as members are destroyed after it. The hook captures this and
    // must not run on a half-destroyed control.
    items_.OnChange = nullptr;
}

// May be called again at run time. Qt creates the line edit when the box becomes editable and
// deletes it when it stops being so, so each new line edit needs its own setup.
void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    auto* c = static_cast<QComboBox*>(widget_);
    c->setEditable(style == csDropDown);
    QLineEdit* e = c->lineEdit();
    // The mark is kept on the line edit itself: a second call with the same style finds it and
    // skips the setup, where a second connection would fire OnChange twice for one keystroke. A
    // newly created line edit has no mark.
    if (e && !e->property("kovaWatched").toBool()) {
        e->setProperty("kovaWatched", true);
        // Typed text stays as typed (no completion to a matching item).
        c->setCompleter(nullptr);
        UseNativeInput({e});
        // textEdited comes only from the user's typing, so setEditText calls in this class do not
        // fire OnChange.
        QObject::connect(e, &QLineEdit::textEdited, [this] {
            if (!Destroying()) Fire(OnChange, this);
        });
    }
}

// Carries one change of items_ over to Qt's list, so that an index means the same row in both.
void TComboBox::ItemsChanged(TStrings::Change change, int index) {
    if (syncing_) return;
    auto* c = static_cast<QComboBox*>(widget_);
    // Sorting can move the new item and others, which makes index useless, so the whole list is
    // reloaded. A deletion keeps the order and can be passed on as it is. syncing_ makes this
    // method ignore a notice raised during the sort.
    if (sorted_ && change != TStrings::Change::Deleted) {
        syncing_ = true;
        items_.Sort();
        syncing_ = false;
        change = TStrings::Change::Reset;
    }
    // Taken before the list is touched, because clearing it or removing the current row also
    // changes the edit text. The last line puts it back for an editable box.
    QString text = c->currentText();
    switch (change) {
    case TStrings::Change::Inserted:
        c->insertItem(index, ToQ(items_[index]));
        break;
    case TStrings::Change::Deleted:
        c->removeItem(index);
        break;
    case TStrings::Change::Replaced:
        c->setItemText(index, ToQ(items_[index]));
        break;
    case TStrings::Change::Reset: {
        c->clear();
        QStringList all;
        for (int i = 0; i < items_.Count(); ++i)
            all << ToQ(items_[i]);
        c->addItems(all);
        // Qt selects the first row when items are added to an empty box. A reload must leave
        // nothing chosen instead.
        c->setCurrentIndex(-1);
        break;
    }
    }
    if (style_ == csDropDown) c->setEditText(text);
}

// Qt keeps the current row while the user types over it. With row 2 "Corn" chosen and the text
// changed to "Corner", the row is still 2 but the result is -1.
int TComboBox::ItemIndex() const {
    auto* c = static_cast<QComboBox*>(widget_);
    int i = c->currentIndex();
    if (i >= 0 && style_ == csDropDown && c->currentText() != c->itemText(i)) return -1;
    return i;
}

void TComboBox::SetItemIndex(int index) {
    auto* c = static_cast<QComboBox*>(widget_);
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    // If no row was current, Qt sees no change above and would leave typed text standing, so a
    // negative index clears it here.
    if (index < 0 && style_ == csDropDown) c->setEditText(QString());
}

std::string TComboBox::Caption() const {
    return FromQ(static_cast<QComboBox*>(widget_)->currentText());
}

void TComboBox::SetCaption(const std::string& text) {
    auto* c = static_cast<QComboBox*>(widget_);
    if (style_ == csDropDown) {
        int i = items_.IndexOf(text);
        // The row comes first, since choosing it overwrites the edit text. Text that matches no
        // item leaves Qt's row alone, and ItemIndex notices the difference.
        if (i >= 0) c->setCurrentIndex(i);
        c->setEditText(ToQ(text));
    } else {
        c->setCurrentIndex(items_.IndexOf(text));
    }
}

void TComboBox::SetDropDownCount(int count) {
    static_cast<QComboBox*>(widget_)->setMaxVisibleItems(count);
}

void TComboBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    // The reset sorts and reloads, and does not use the index. Turning sorting off keeps the
    // present order.
    if (sorted) ItemsChanged(TStrings::Change::Reset, -1);
}

bool TComboBox::DroppedDown() const {
    return static_cast<QComboBox*>(widget_)->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool down) {
    auto* c = static_cast<QComboBox*>(widget_);
    if (down)
        c->showPopup();
    else
        c->hidePopup();
}

bool TComboBox::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

// ---------------------------------------------------------------------------------------------
// TListBox
// ---------------------------------------------------------------------------------------------

TListBox::TListBox(TWinControl* parent) : TWinControl(parent, new QListWidget(parent->ClientWidget())) {
    auto* l = static_cast<QListWidget*>(widget_);
    // The mouse events of a scrolling widget arrive at its viewport, so that is named too.
    UseNativeInput({l->viewport()});
    SetParentColor(false);
    SetColor(clWindow);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    items_.OnChange = [this](TStrings::Change ch, int i) { ItemsChanged(ch, i); };
    // Qt sends this for selections made from code as well, so the methods that change the
    // selection raise syncing_ to keep Click for the user.
    QObject::connect(l, &QListWidget::itemSelectionChanged, [this] {
        if (!Destroying() && !syncing_) Click();
    });
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() {
    items_.OnChange = nullptr;
}

void TListBox::ItemsChanged(TStrings::Change change, int index) {
    if (syncing_) return;
    // Held over the whole change: clearing or removing rows can alter the selection, which would
    // otherwise count as a click, and the sort must not re-enter.
    syncing_ = true;
    auto* l = static_cast<QListWidget*>(widget_);
    if (sorted_ && change != TStrings::Change::Deleted) {
        items_.Sort();
        change = TStrings::Change::Reset;
    }
    switch (change) {
    case TStrings::Change::Inserted:
        l->insertItem(index, ToQ(items_[index]));
        break;
    case TStrings::Change::Deleted:
        // takeItem hands the item's ownership to the caller, so it has to be deleted here.
        delete l->takeItem(index);
        break;
    case TStrings::Change::Replaced:
        l->item(index)->setText(ToQ(items_[index]));
        break;
    case TStrings::Change::Reset: {
        l->clear();
        QStringList all;
        for (int i = 0; i < items_.Count(); ++i)
            all << ToQ(items_[i]);
        l->addItems(all);
        break;
    }
    }
    syncing_ = false;
}

// This is the current row, which need not be selected when several rows can be.
int TListBox::ItemIndex() const {
    return static_cast<QListWidget*>(widget_)->currentRow();
}

void TListBox::SetItemIndex(int index) {
    syncing_ = true;
    auto* l = static_cast<QListWidget*>(widget_);
    if (index < 0 || index >= l->count()) {
        // Selection and current row are separate in Qt. Clearing only the selection would leave
        // ItemIndex at the old row.
        l->clearSelection();
        l->setCurrentRow(-1);
    } else {
        // With multiple selection only the current row moves: if rows 1 and 3 are selected,
        // setting 5 keeps both selected and does not add 5.
        l->setCurrentRow(index,
                         multiSelect_ ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
        if (!multiSelect_) l->item(index)->setSelected(true);
    }
    syncing_ = false;
}

void TListBox::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    static_cast<QListWidget*>(widget_)->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
    auto* l = static_cast<QListWidget*>(widget_);
    return index >= 0 && index < l->count() && l->item(index)->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
    auto* l = static_cast<QListWidget*>(widget_);
    if (index < 0 || index >= l->count()) return;
    syncing_ = true;
    l->item(index)->setSelected(selected);
    syncing_ = false;
}

int TListBox::SelCount() const {
    return static_cast<int>(static_cast<QListWidget*>(widget_)->selectedItems().size());
}

// Leaves the current row where it is, unlike SetItemIndex(-1).
void TListBox::ClearSelection() {
    syncing_ = true;
    static_cast<QListWidget*>(widget_)->clearSelection();
    syncing_ = false;
}

int TListBox::TopIndex() const {
    auto* l = static_cast<QListWidget*>(widget_);
    // Looks at a point just inside the viewport, so a row partly scrolled off the top still counts
    // as the top one. An empty list gives 0.
    QListWidgetItem* it = l->itemAt(2, 2);
    return it ? l->row(it) : 0;
}

void TListBox::SetTopIndex(int index) {
    auto* l = static_cast<QListWidget*>(widget_);
    // Near the end of the list the scroll range runs out, and the row may stay below the top.
    if (index >= 0 && index < l->count()) l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

void TListBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted) ItemsChanged(TStrings::Change::Reset, -1);
}

int TListBox::ItemHeight() const {
    auto* l = static_cast<QListWidget*>(widget_);
    // Rows are of uniform height, so the first stands for all. An empty list has no row to measure
    // and falls back to the font's height.
    return l->count() ? l->sizeHintForRow(0) : QFontMetrics(l->font()).height();
}

int TListBox::ItemAtPos(TPoint p) const {
    auto* l = static_cast<QListWidget*>(widget_);
    // The point is relative to the control, while itemAt expects viewport coordinates, which start
    // inside the frame. With a 1-pixel frame, (10, 5) becomes (9, 4). A point below the last row
    // gives -1.
    QPoint vp = l->viewport()->mapFrom(l, QPoint(p.X, p.Y));
    QListWidgetItem* it = l->itemAt(vp);
    return it ? l->row(it) : -1;
}

void TListBox::SetBorderStyle(TBorderStyle style) {
    static_cast<QListWidget*>(widget_)->setFrameShape(style == bsNoBorder ? QFrame::NoFrame
                                                                          : QFrame::StyledPanel);
}

bool TListBox::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

void TListBox::ApplyColor() {
    QPalette pal = widget_->palette();
    // Qt paints the background of the rows from the Base role, not from the Window role.
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}
