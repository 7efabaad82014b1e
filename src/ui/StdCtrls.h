#pragma once
// The standard controls: panel, button, speed button, label, edit, memo, check box, radio button,
// combo box, list box and scroll bar.
//
// Event rules (where they differ from Qt's signals):
// - TEdit::OnChange fires on every change of the text, also when Text is set from code.
// - TComboBox::OnChange fires only on the user's choice or typing, never when ItemIndex or Text is
//   set from code.
// - TCheckBox::OnClick fires when the user toggles it and when Checked is set from code (to a new
//   value); TRadioButton::OnClick when it becomes checked either way.
// - TScrollBar::OnChange fires synchronously on every change of Position by user or code; SetParams
//   changes position, min and max together and fires at most once.
#include <string>

#include "ui/Controls.h"

// A container with optional bevels and a centred caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    void SetCaption(const std::string& caption) override;
    TRect AlignInsets() const override;
    // Internal: drawn by the panel widget.
    void PaintPanel(class QPainter& p);

private:
    int BorderTotal() const;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNoBorder;
    TAlignment alignment_ = taCenter;
};

class TButton : public TWinControl {
public:
    explicit TButton(TWinControl* parent);
    ~TButton() override;
    void SetCaption(const std::string& caption) override;
    // Pressed by Enter on its form / by Esc.
    bool Default() const;
    void SetDefault(bool isDefault);
    bool Cancel() const;
    void SetCancel(bool isCancel);
    // When not mrNone, a click sets the form's modal result (before OnClick, which may reset it).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    void Click() override;

protected:
    bool ClickOnMouseUp() const override { return false; }
    bool WantsKey(uint16_t key) const override;

private:
    int modalResult_ = mrNone;
};

// A flat tool button; buttons of one GroupIndex (>0) on one parent stay down one at a time.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    void SetCaption(const std::string& caption) override;
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return down_; }
    // Setting Down releases the others of the group; it fires no OnClick.
    void SetDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // An image shown left of the caption.
    void SetGlyph(const TBitmap& bitmap);
    void Click() override;

protected:
    bool ClickOnMouseUp() const override { return false; }

private:
    void UserClicked();
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
};

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    void SetCaption(const std::string& caption) override;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // AutoSize (default on): the label takes the size of its text (the width stays when wrapping).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // The control focused when the label's accelerator is pressed.
    void SetFocusControl(TControl* control);

protected:
    void ApplyFont() override;
    void ApplyColor() override;

private:
    void AdjustSize();
    bool wordWrap_ = false;
    bool autoSize_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TWinControl* parent);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    void SelectAll();
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    int MaxLength() const;
    void SetMaxLength(int length);
    void SetPasswordChar(char c);
    void SetBorderStyle(TBorderStyle style);
    void SetAlignment(TAlignment a);
    TNotifyEvent OnChange;

protected:
    void DoEnter() override;
    bool WantsKey(uint16_t key) const override;
    void ApplyColor() override;

private:
    bool autoSelect_ = true;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TWinControl* parent);
    ~TMemo() override;
    // The lines; changing them updates the memo.
    TStrings& Lines() { return lines_; }
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    void SetBorderStyle(TBorderStyle style);
    void SetWordWrap(bool wrap);
    void SetScrollBars(TScrollStyle style);
    void SetAlignment(TAlignment a);
    TNotifyEvent OnChange;

protected:
    bool WantsKey(uint16_t key) const override;
    void ApplyColor() override;

private:
    void LinesChanged();
    void TextEdited();
    TStrings lines_;
    bool syncing_ = false;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TWinControl* parent);
    void SetCaption(const std::string& caption) override;
    bool Checked() const;
    // Fires OnClick when the state changes.
    void SetChecked(bool checked);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    void SetAllowGrayed(bool allow);
    void SetAlignment(TAlignment a);

protected:
    bool ClickOnMouseUp() const override { return false; }

private:
    bool syncing_ = false;
};

// Radio buttons with one parent form one group.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TWinControl* parent);
    void SetCaption(const std::string& caption) override;
    bool Checked() const;
    // Fires OnClick when it becomes checked.
    void SetChecked(bool checked);

protected:
    bool ClickOnMouseUp() const override { return false; }
};

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TWinControl* parent, TComboBoxStyle style = csDropDown);
    ~TComboBox() override;
    TStrings& Items() { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    void SetDropDownCount(int count);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool DroppedDown() const;
    void SetDroppedDown(bool down);
    TNotifyEvent OnChange;
    // Fired when the user picks an item from the list.
    TNotifyEvent OnSelect;

protected:
    bool WantsKey(uint16_t key) const override;

private:
    void ItemsChanged(TStrings::Change change, int index);
    TStrings items_;
    TComboBoxStyle style_;
    bool sorted_ = false;
    bool syncing_ = false;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TWinControl* parent);
    ~TListBox() override;
    TStrings& Items() { return items_; }
    // The focused item (-1: none). Setting it selects that item alone; fires nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void ClearSelection();
    int TopIndex() const;
    void SetTopIndex(int index);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    int ItemHeight() const;
    // The item at a client point, or -1.
    int ItemAtPos(TPoint p) const;
    void SetBorderStyle(TBorderStyle style);

protected:
    bool ClickOnMouseUp() const override { return false; }
    bool WantsKey(uint16_t key) const override;
    void ApplyColor() override;

private:
    void ItemsChanged(TStrings::Change change, int index);
    TStrings items_;
    bool multiSelect_ = false;
    bool sorted_ = false;
    bool syncing_ = false;
};

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TWinControl* parent, TScrollBarKind kind = sbHorizontal);
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int min) { SetParams(position_, min, max_); }
    void SetMax(int max) { SetParams(position_, min_, max); }
    void SetPosition(int position) { SetParams(position, min_, max_); }
    // Sets all three (position limited to the range); OnChange fires once when the position changed.
    void SetParams(int position, int min, int max);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int change);
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int change);
    // The visible part of the range (0: none); the position then ends at Max - PageSize + 1.
    int PageSize() const { return pageSize_; }
    void SetPageSize(int size);
    TNotifyEvent OnChange;

protected:
    bool ClickOnMouseUp() const override { return false; }
    bool WantsKey(uint16_t key) const override;

private:
    void SyncWidget();
    void UserMoved(int value);
    TScrollBarKind kind_;
    int min_ = 0, max_ = 100, position_ = 0;
    int smallChange_ = 1, largeChange_ = 1, pageSize_ = 0;
    bool syncing_ = false;
};
