// The standard text controls on Qt widgets: labels, edits and memos.
#include "ui/StdCtrls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <vector>

#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------------------------

TLabel::TLabel(TWinControl* parent) : TControl(parent, new QLabel(parent->ClientWidget())) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Qt would otherwise guess the format and could read a caption with tags in it as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    // AdjustSize measures the bare text, so margins or an indent would take room from it and cut
    // the caption.
    l->setContentsMargins(0, 0, 0, 0);
    l->setMargin(0);
    l->setIndent(0);
    widget_->setAutoFillBackground(true);
    SetBounds(0, 0, 32, 13);
    ApplyColor();
    AdjustSize();
}

// caption_ keeps the text as given, and the widget gets it without the marks: "Save && E&xit" is
// shown as "Save & Exit".
void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    // '&' marks the accelerator as on buttons; QLabel shows it only with a buddy, so drop it.
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                shown += '&';
                // Steps over the second of a pair, which would otherwise be taken as a new mark. A
                // lone '&', also at the very end, adds nothing.
                ++i;
            }
            continue;
        }
        shown += caption[i];
    }
    static_cast<QLabel*>(widget_)->setText(ToQ(shown));
    AdjustSize();
}

void TLabel::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    static_cast<QLabel*>(widget_)->setWordWrap(wrap);
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment a) {
    // Remembered because AdjustSize needs it to decide which edge stays in place.
    alignment_ = a;
    Qt::Alignment h = a == taLeftJustify    ? Qt::AlignLeft
                      : a == taRightJustify ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    static_cast<QLabel*>(widget_)->setAlignment(h | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    // Turning it on fits the label at once. Turning it off leaves the present size.
    AdjustSize();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    // Without the fill, the parent's background shows through.
    widget_->setAutoFillBackground(!transparent);
    widget_->update();
}

void TLabel::SetFocusControl(TControl* control) {
    static_cast<QLabel*>(widget_)->setBuddy(control ? control->Widget() : nullptr);
}

void TLabel::ApplyFont() {
    TControl::ApplyFont();
    // A new font changes the text's measure, so the size follows once the base has applied it.
    AdjustSize();
}

void TLabel::ApplyColor() {
    TControl::ApplyColor();
    // Set after the base call, so that a transparent label stays transparent after a change of
    // colour.
    widget_->setAutoFillBackground(!transparent_);
}

void TLabel::AdjustSize() {
    // An aligned label gets its size from the layout, and fitting it to the text would work
    // against that.
    if (!autoSize_ || Align() != alNone) return;
    auto* l = static_cast<QLabel*>(widget_);
    QFontMetrics fm(l->font());
    QString text = l->text();
    if (wordWrap_) {
        // Wrapped text keeps its width and only the height follows. The width is at least 1, so
        // the measuring rectangle is never empty, and its great height just leaves room for the
        // lines. Empty text still takes one line.
        int w = std::max(1, Width());
        QRect br = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, text);
        widget_->resize(w, std::max(fm.height(), br.height()));
    } else {
        int w = 0;
        const auto lines = text.split('\n');
        for (const QString& line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        // "Total" and "Net" on two lines with a line height of 13 give 26, and the width is that
        // of the wider line.
        int h = fm.height() * static_cast<int>(std::max<qsizetype>(1, lines.size()));
        // Right-aligned labels grow to the left, as they keep their right edge.
        int right = Left() + Width();
        // The right edge was computed from the old bounds. With left 100 and width 50 it is 150,
        // so a text 70 wide moves the left edge to 80.
        if (alignment_ == taRightJustify)
            widget_->setGeometry(right - w, Top(), w, h);
        else
            widget_->resize(w, h);
    }
}

// ---------------------------------------------------------------------------------------------
// TEdit
// ---------------------------------------------------------------------------------------------

TEdit::TEdit(TWinControl* parent) : TWinControl(parent, new QLineEdit(parent->ClientWidget())) {
    auto* e = static_cast<QLineEdit*>(widget_);
    UseNativeInput();
    SetParentColor(false);
    SetColor(clWindow);
    // textChanged comes for typing and for setText, but not when the text set is equal to the
    // present one.
    QObject::connect(e, &QLineEdit::textChanged, [this] {
        if (!Destroying()) Fire(OnChange, this);
    });
    SetBounds(0, 0, 121, 21);
}

std::string TEdit::Caption() const {
    return FromQ(static_cast<QLineEdit*>(widget_)->text());
}

void TEdit::SetCaption(const std::string& text) {
    // textChanged fires OnChange, also for text set from code.
    static_cast<QLineEdit*>(widget_)->setText(ToQ(text));
}

int TEdit::SelStart() const {
    auto* e = static_cast<QLineEdit*>(widget_);
    // The cursor may stand at either end of a selection, so it is used only when nothing is
    // selected. With "cd" selected in "abcdef" the result is 2, even if the cursor is at 4.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

// Drops the selection, so the start has to be set before the length.
void TEdit::SetSelStart(int start) {
    auto* e = static_cast<QLineEdit*>(widget_);
    e->deselect();
    e->setCursorPosition(start);
}

int TEdit::SelLength() const {
    // Counts Qt's UTF-16 units, which need not equal the bytes of SelText.
    return static_cast<int>(static_cast<QLineEdit*>(widget_)->selectedText().size());
}

void TEdit::SetSelLength(int length) {
    auto* e = static_cast<QLineEdit*>(widget_);
    // Keeps the present start, whether it comes from a selection or from the cursor. A length of 0
    // leaves just the cursor there.
    int start = SelStart();
    e->setSelection(start, length);
}

std::string TEdit::SelText() const {
    return FromQ(static_cast<QLineEdit*>(widget_)->selectedText());
}
void TEdit::SelectAll() {
    static_cast<QLineEdit*>(widget_)->selectAll();
}
bool TEdit::ReadOnly() const {
    return static_cast<QLineEdit*>(widget_)->isReadOnly();
}
void TEdit::SetReadOnly(bool readOnly) {
    static_cast<QLineEdit*>(widget_)->setReadOnly(readOnly);
}
int TEdit::MaxLength() const {
    return static_cast<QLineEdit*>(widget_)->maxLength();
}
void TEdit::SetMaxLength(int length) {
    // Zero or less means no limit and becomes Qt's default of 32767, which MaxLength then returns.
    static_cast<QLineEdit*>(widget_)->setMaxLength(length > 0 ? length : 32767);
}

void TEdit::SetPasswordChar(char c) {
    // Only whether c is zero matters. The character shown in place of the text is chosen by the Qt
    // style.
    static_cast<QLineEdit*>(widget_)->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetBorderStyle(TBorderStyle style) {
    static_cast<QLineEdit*>(widget_)->setFrame(style != bsNoBorder);
}

void TEdit::SetAlignment(TAlignment a) {
    static_cast<QLineEdit*>(widget_)->setAlignment((a == taLeftJustify    ? Qt::AlignLeft
                                                    : a == taRightJustify ? Qt::AlignRight
                                                                          : Qt::AlignHCenter) |
                                                   Qt::AlignVCenter);
}

void TEdit::DoEnter() {
    // Done before the base call, so whatever runs from there finds the text selected and can still
    // change that.
    if (autoSelect_) static_cast<QLineEdit*>(widget_)->selectAll();
    TWinControl::DoEnter();
}

bool TEdit::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

void TEdit::ApplyColor() {
    QPalette pal = widget_->palette();
    // The field behind the text is painted from the Base role.
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// TMemo
// ---------------------------------------------------------------------------------------------

TMemo::TMemo(TWinControl* parent) : TWinControl(parent, new QPlainTextEdit(parent->ClientWidget())) {
    auto* m = static_cast<QPlainTextEdit*>(widget_);
    UseNativeInput({m->viewport()});
    SetParentColor(false);
    SetColor(clWindow);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Text is held twice, in lines_ and in the widget. This hook carries changes of lines_ to the
    // widget, the textChanged connection below carries typing back, and syncing_ stops one from
    // setting off the other.
    lines_.OnChange = [this](TStrings::Change change, int index) {
        if (syncing_) return;
        auto* m = static_cast<QPlainTextEdit*>(widget_);
        // Going from 3 lines to 4 by adding at the end gives index 3 and a count of 4, which
        // passes. An insertion further up, or the very first line, goes through LinesChanged.
        if (change == TStrings::Change::Inserted && index == lines_.Count() - 1 && index > 0) {
            // A line added at the end (a growing log): append instead of setting all the text.
            syncing_ = true;
            m->appendPlainText(ToQ(lines_[index]));
            syncing_ = false;
            Fire(OnChange, this);
            return;
        }
        LinesChanged();
    };
    QObject::connect(m, &QPlainTextEdit::textChanged, [this] {
        if (!Destroying() && !syncing_) TextEdited();
    });
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() {
    // The hook uses this and the widget, so it is removed before the members are destroyed.
    lines_.OnChange = nullptr;
}

// Replaces the whole text, which also resets the cursor and Qt's undo history.
void TMemo::LinesChanged() {
    if (syncing_) return;
    syncing_ = true;
    QStringList parts;
    for (int i = 0; i < lines_.Count(); ++i)
        parts << ToQ(lines_[i]);
    static_cast<QPlainTextEdit*>(widget_)->setPlainText(parts.join('\n'));
    syncing_ = false;
    // Fired after the flag is down, so that a handler's own changes to the lines still reach the
    // widget.
    Fire(OnChange, this);
}

void TMemo::TextEdited() {
    // The flag must be up before Assign. Its notice would otherwise set the text anew and throw
    // the cursor to the start while the user is typing.
    syncing_ = true;
    std::vector<std::string> v;
    QString text = static_cast<QPlainTextEdit*>(widget_)->toPlainText();
    // Splitting an empty string gives one empty part, so this check makes an empty memo have no
    // lines. A text ending in a break does get a last, empty line.
    if (!text.isEmpty())
        for (const QString& line : text.split('\n'))
            v.push_back(FromQ(line));
    lines_.Assign(v);
    syncing_ = false;
    Fire(OnChange, this);
}

std::string TMemo::Caption() const {
    std::string s = lines_.Text();
    // The break is two characters long. The size check keeps an empty list from wrapping the
    // subtraction below zero.
    if (s.size() >= 2) s.resize(s.size() - 2); // no break after the last line
    return s;
}

void TMemo::SetCaption(const std::string& text) {
    // The hook on lines_ updates the widget and fires OnChange.
    lines_.SetText(text);
}
bool TMemo::ReadOnly() const {
    return static_cast<QPlainTextEdit*>(widget_)->isReadOnly();
}
void TMemo::SetReadOnly(bool readOnly) {
    static_cast<QPlainTextEdit*>(widget_)->setReadOnly(readOnly);
}

void TMemo::SetBorderStyle(TBorderStyle style) {
    static_cast<QPlainTextEdit*>(widget_)->setFrameShape(style == bsNoBorder ? QFrame::NoFrame
                                                                             : QFrame::StyledPanel);
}

void TMemo::SetWordWrap(bool wrap) {
    // Wrapping is only a matter of display: the breaks it makes are not part of the plain text, so
    // lines_ does not change.
    static_cast<QPlainTextEdit*>(widget_)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                                                : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    auto* m = static_cast<QPlainTextEdit*>(widget_);
    bool h = style == ssHorizontal || style == ssBoth, v = style == ssVertical || style == ssBoth;
    // A bar is either always there or never, and does not come and go with the length of the text.
    m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetAlignment(TAlignment a) {
    auto* m = static_cast<QPlainTextEdit*>(widget_);
    // The option is copied and changed, so that its other settings survive. As the document's
    // default, it holds for all paragraphs.
    QTextOption opt = m->document()->defaultTextOption();
    opt.setAlignment(a == taLeftJustify    ? Qt::AlignLeft
                     : a == taRightJustify ? Qt::AlignRight
                                           : Qt::AlignHCenter);
    m->document()->setDefaultTextOption(opt);
}

bool TMemo::WantsKey(uint16_t key) const {
    // Return is claimed here, unlike in TEdit, because it starts a new line.
    return key != vk::Tab && key != vk::Escape;
}

void TMemo::ApplyColor() {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}
