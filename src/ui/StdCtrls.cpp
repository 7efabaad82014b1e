// The standard controls on Qt widgets.
#include "ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBlock>
#include <QToolButton>
#include <algorithm>

#include "Util/Errors.h"
#include "ui/Forms.h"
#include "ui/Internal.h"

using namespace ui::detail;

// ---------------------------------------------------------------------------------------------
// TPanel
// ---------------------------------------------------------------------------------------------

namespace {
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QWidget* parent) : QWidget(parent) {}
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!panel || panel->Destroying()) return;
        QPainter p(this);
        panel->PaintPanel(p);
    }
};

// Two-colour bevel of width w inside r; returns r shrunk by w.
QRect Bevel(QPainter& p, QRect r, TBevelCut cut, int w) {
    if (cut == bvNone) return r;
    QColor tl = ToQColor(cut == bvRaised ? clBtnHighlight : clBtnShadow);
    QColor br = ToQColor(cut == bvRaised ? clBtnShadow : clBtnHighlight);
    for (int i = 0; i < w; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), tl);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), tl);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}
} // namespace

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new PanelWidget(parent->ClientWidget())) {
    static_cast<PanelWidget*>(widget_)->panel = this;
    widget_->setAutoFillBackground(false);
    SetBounds(0, 0, 185, 41);
}

int TPanel::BorderTotal() const {
    int n = borderStyle_ == bsSingleBorder ? 1 : 0;
    if (bevelOuter_ != bvNone) n += bevelWidth_;
    if (bevelInner_ != bvNone) n += bevelWidth_;
    return n;
}

TRect TPanel::AlignInsets() const {
    int n = BorderTotal();
    return {n, n, n, n};
}

void TPanel::PaintPanel(QPainter& p) {
    QRect r = widget_->rect();
    p.fillRect(r, ToQColor(Color()));
    if (borderStyle_ == bsSingleBorder) {
        p.setPen(ToQColor(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    r = Bevel(p, r, bevelOuter_, bevelWidth_);
    r = Bevel(p, r, bevelInner_, bevelWidth_);
    if (!caption_.empty()) {
        p.setFont(ToQFont(font_));
        p.setPen(ToQColor(widget_->isEnabled() ? font_.Color() : clGrayText));
        int h = alignment_ == taLeftJustify    ? Qt::AlignLeft
                : alignment_ == taRightJustify ? Qt::AlignRight
                                               : Qt::AlignHCenter;
        p.drawText(r, h | Qt::AlignVCenter | Qt::TextShowMnemonic, ToQ(caption_));
    }
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    Realign();
    widget_->update();
}
void TPanel::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    Realign();
    widget_->update();
}
void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = std::max(1, width);
    Realign();
    widget_->update();
}
void TPanel::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    Realign();
    widget_->update();
}
void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    widget_->update();
}
void TPanel::SetCaption(const std::string& caption) {
    caption_ = caption;
    widget_->update();
}

// ---------------------------------------------------------------------------------------------
// TButton
// ---------------------------------------------------------------------------------------------

TButton::TButton(TWinControl* parent) : TWinControl(parent, new QPushButton(parent->ClientWidget())) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    UseNativeInput();
    QObject::connect(b, &QPushButton::clicked, [this] {
        if (!Destroying()) Click();
    });
    SetBounds(0, 0, 75, 25);
}

TButton::~TButton() {
    if (TForm* f = ParentForm(); f && !f->Destroying()) {
        if (f->DefaultButton() == this) f->SetDefaultButton(nullptr);
        if (f->CancelButton() == this) f->SetCancelButton(nullptr);
    }
}

void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QPushButton*>(widget_)->setText(ToQ(caption));
}

bool TButton::Default() const {
    return static_cast<QPushButton*>(widget_)->isDefault();
}

void TButton::SetDefault(bool isDefault) {
    static_cast<QPushButton*>(widget_)->setDefault(isDefault);
    if (TForm* f = ParentForm()) {
        if (isDefault && f->DefaultButton() != this) f->SetDefaultButton(this);
        if (!isDefault && f->DefaultButton() == this) f->SetDefaultButton(nullptr);
    }
}

bool TButton::Cancel() const {
    TForm* f = ParentForm();
    return f && f->CancelButton() == this;
}

void TButton::SetCancel(bool isCancel) {
    if (TForm* f = ParentForm()) {
        if (isCancel)
            f->SetCancelButton(this);
        else if (f->CancelButton() == this)
            f->SetCancelButton(nullptr);
    }
}

void TButton::Click() {
    if (!Enabled()) return;
    if (modalResult_ != mrNone)
        if (TForm* f = ParentForm()) f->SetModalResult(modalResult_);
    TWinControl::Click();
}

bool TButton::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Escape && key != vk::Return;
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton
// ---------------------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, new QToolButton(parent->ClientWidget())) {
    auto* b = static_cast<QToolButton*>(widget_);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    UseNativeInput();
    QObject::connect(b, &QToolButton::clicked, [this] {
        if (!Destroying()) UserClicked();
    });
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QToolButton*>(widget_)->setText(ToQ(caption));
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    static_cast<QToolButton*>(widget_)->setCheckable(index > 0);
    static_cast<QToolButton*>(widget_)->setChecked(down_);
}

void TSpeedButton::SetDown(bool down) {
    if (groupIndex_ == 0) down = false;
    down_ = down;
    static_cast<QToolButton*>(widget_)->setChecked(down);
    if (down && parent_) {
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
                other->down_ = false;
                static_cast<QToolButton*>(other->widget_)->setChecked(false);
            }
        }
    }
}

void TSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    static_cast<QToolButton*>(widget_)->setAutoRaise(flat);
}

void TSpeedButton::SetGlyph(const TBitmap& bitmap) {
    QImage img = bitmap.Image();
    if (bitmap.TransparentColor != clNone) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        QRgb key = ToQColor(bitmap.TransparentColor).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
    }
    auto* b = static_cast<QToolButton*>(widget_);
    b->setIcon(QIcon(QPixmap::fromImage(img)));
    b->setIconSize(img.size());
}

void TSpeedButton::UserClicked() {
    if (groupIndex_ > 0) {
        if (down_ && allowAllUp_)
            SetDown(false);
        else
            SetDown(true);
    }
    Click();
}

void TSpeedButton::Click() {
    TControl::Click();
}

// ---------------------------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------------------------

TLabel::TLabel(TWinControl* parent) : TControl(parent, new QLabel(parent->ClientWidget())) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    l->setContentsMargins(0, 0, 0, 0);
    l->setMargin(0);
    l->setIndent(0);
    widget_->setAutoFillBackground(true);
    SetBounds(0, 0, 32, 13);
    ApplyColor();
    AdjustSize();
}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    // '&' marks the accelerator as on buttons; QLabel shows it only with a buddy, so drop it.
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                shown += '&';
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
    alignment_ = a;
    Qt::Alignment h = a == taLeftJustify    ? Qt::AlignLeft
                      : a == taRightJustify ? Qt::AlignRight
                                            : Qt::AlignHCenter;
    static_cast<QLabel*>(widget_)->setAlignment(h | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    widget_->setAutoFillBackground(!transparent);
    widget_->update();
}

void TLabel::SetFocusControl(TControl* control) {
    static_cast<QLabel*>(widget_)->setBuddy(control ? control->Widget() : nullptr);
}

void TLabel::ApplyFont() {
    TControl::ApplyFont();
    AdjustSize();
}

void TLabel::ApplyColor() {
    TControl::ApplyColor();
    widget_->setAutoFillBackground(!transparent_);
}

void TLabel::AdjustSize() {
    if (!autoSize_ || Align() != alNone) return;
    auto* l = static_cast<QLabel*>(widget_);
    QFontMetrics fm(l->font());
    QString text = l->text();
    if (wordWrap_) {
        int w = std::max(1, Width());
        QRect br = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, text);
        widget_->resize(w, std::max(fm.height(), br.height()));
    } else {
        int w = 0;
        const auto lines = text.split('\n');
        for (const QString& line : lines)
            w = std::max(w, fm.horizontalAdvance(line));
        int h = fm.height() * static_cast<int>(std::max<qsizetype>(1, lines.size()));
        // Right-aligned labels grow to the left, as they keep their right edge.
        int right = Left() + Width();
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
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TEdit::SetSelStart(int start) {
    auto* e = static_cast<QLineEdit*>(widget_);
    e->deselect();
    e->setCursorPosition(start);
}

int TEdit::SelLength() const {
    return static_cast<int>(static_cast<QLineEdit*>(widget_)->selectedText().size());
}

void TEdit::SetSelLength(int length) {
    auto* e = static_cast<QLineEdit*>(widget_);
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
    static_cast<QLineEdit*>(widget_)->setMaxLength(length > 0 ? length : 32767);
}

void TEdit::SetPasswordChar(char c) {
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
    if (autoSelect_) static_cast<QLineEdit*>(widget_)->selectAll();
    TWinControl::DoEnter();
}

bool TEdit::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}

void TEdit::ApplyColor() {
    QPalette pal = widget_->palette();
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
    lines_.OnChange = [this](TStrings::Change change, int index) {
        if (syncing_) return;
        auto* m = static_cast<QPlainTextEdit*>(widget_);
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
    lines_.OnChange = nullptr;
}

void TMemo::LinesChanged() {
    if (syncing_) return;
    syncing_ = true;
    QStringList parts;
    for (int i = 0; i < lines_.Count(); ++i)
        parts << ToQ(lines_[i]);
    static_cast<QPlainTextEdit*>(widget_)->setPlainText(parts.join('\n'));
    syncing_ = false;
    Fire(OnChange, this);
}

void TMemo::TextEdited() {
    syncing_ = true;
    std::vector<std::string> v;
    QString text = static_cast<QPlainTextEdit*>(widget_)->toPlainText();
    if (!text.isEmpty())
        for (const QString& line : text.split('\n'))
            v.push_back(FromQ(line));
    lines_.Assign(v);
    syncing_ = false;
    Fire(OnChange, this);
}

std::string TMemo::Caption() const {
    std::string s = lines_.Text();
    if (s.size() >= 2) s.resize(s.size() - 2); // no break after the last line
    return s;
}

void TMemo::SetCaption(const std::string& text) {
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
    static_cast<QPlainTextEdit*>(widget_)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                                                : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    auto* m = static_cast<QPlainTextEdit*>(widget_);
    bool h = style == ssHorizontal || style == ssBoth, v = style == ssVertical || style == ssBoth;
    m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetAlignment(TAlignment a) {
    auto* m = static_cast<QPlainTextEdit*>(widget_);
    QTextOption opt = m->document()->defaultTextOption();
    opt.setAlignment(a == taLeftJustify    ? Qt::AlignLeft
                     : a == taRightJustify ? Qt::AlignRight
                                           : Qt::AlignHCenter);
    m->document()->setDefaultTextOption(opt);
}

bool TMemo::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Escape;
}

void TMemo::ApplyColor() {
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox and TRadioButton
// ---------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl* parent) : TWinControl(parent, new QCheckBox(parent->ClientWidget())) {
    auto* c = static_cast<QCheckBox*>(widget_);
    UseNativeInput();
    // Every change of the state is a click, whether the user or the code made it.
    QObject::connect(c, &QCheckBox::stateChanged, [this] {
        if (!Destroying() && !syncing_) Click();
    });
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QCheckBox*>(widget_)->setText(ToQ(caption));
}

bool TCheckBox::Checked() const {
    return static_cast<QCheckBox*>(widget_)->checkState() == Qt::Checked;
}
void TCheckBox::SetChecked(bool checked) {
    SetState(checked ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckBox::State() const {
    switch (static_cast<QCheckBox*>(widget_)->checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState state) {
    auto* c = static_cast<QCheckBox*>(widget_);
    if (state == cbGrayed) c->setTristate(true);
    c->setCheckState(state == cbChecked  ? Qt::Checked
                     : state == cbGrayed ? Qt::PartiallyChecked
                                         : Qt::Unchecked);
}

void TCheckBox::SetAllowGrayed(bool allow) {
    static_cast<QCheckBox*>(widget_)->setTristate(allow);
}

void TCheckBox::SetAlignment(TAlignment a) {
    static_cast<QCheckBox*>(widget_)->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft
                                                                            : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TWinControl* parent)
    : TWinControl(parent, new QRadioButton(parent->ClientWidget())) {
    auto* r = static_cast<QRadioButton*>(widget_);
    UseNativeInput();
    QObject::connect(r, &QRadioButton::toggled, [this](bool on) {
        if (on && !Destroying()) Click();
    });
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QRadioButton*>(widget_)->setText(ToQ(caption));
}

bool TRadioButton::Checked() const {
    return static_cast<QRadioButton*>(widget_)->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
    auto* r = static_cast<QRadioButton*>(widget_);
    if (!checked && r->isChecked()) {
        // Qt refuses to uncheck the checked button of an exclusive group.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
        return;
    }
    r->setChecked(checked);
}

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
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // The label keeps a few pixels of the field for its margins.
        if (fontMetrics().horizontalAdvance(opt.currentText) > field.width() - 4)
            p.setFont(NarrowVariant(font()));
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};
} // namespace

TComboBox::TComboBox(TWinControl* parent, TComboBoxStyle style)
    : TWinControl(parent, new FittingComboBox(parent->ClientWidget())), style_(style) {
    auto* c = static_cast<QComboBox*>(widget_);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(8);
    UseNativeInput();
    SetParentColor(false);
    SetColor(clWindow);
    SetStyle(style);
    items_.OnChange = [this](TStrings::Change ch, int i) { ItemsChanged(ch, i); };
    // Only the user's choice counts as a change.
    QObject::connect(c, &QComboBox::activated, [this](int) {
        if (Destroying()) return;
        Fire(OnSelect, this);
        Fire(OnChange, this);
    });
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
    items_.OnChange = nullptr;
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    auto* c = static_cast<QComboBox*>(widget_);
    c->setEditable(style == csDropDown);
    QLineEdit* e = c->lineEdit();
    if (e && !e->property("kovaWatched").toBool()) {
        e->setProperty("kovaWatched", true);
        // Typed text stays as typed (no completion to a matching item).
        c->setCompleter(nullptr);
        UseNativeInput({e});
        QObject::connect(e, &QLineEdit::textEdited, [this] {
            if (!Destroying()) Fire(OnChange, this);
        });
    }
}

void TComboBox::ItemsChanged(TStrings::Change change, int index) {
    if (syncing_) return;
    auto* c = static_cast<QComboBox*>(widget_);
    if (sorted_ && change != TStrings::Change::Deleted) {
        syncing_ = true;
        items_.Sort();
        syncing_ = false;
        change = TStrings::Change::Reset;
    }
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
        c->setCurrentIndex(-1);
        break;
    }
    }
    if (style_ == csDropDown) c->setEditText(text);
}

int TComboBox::ItemIndex() const {
    auto* c = static_cast<QComboBox*>(widget_);
    int i = c->currentIndex();
    if (i >= 0 && style_ == csDropDown && c->currentText() != c->itemText(i)) return -1;
    return i;
}

void TComboBox::SetItemIndex(int index) {
    auto* c = static_cast<QComboBox*>(widget_);
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    if (index < 0 && style_ == csDropDown) c->setEditText(QString());
}

std::string TComboBox::Caption() const {
    return FromQ(static_cast<QComboBox*>(widget_)->currentText());
}

void TComboBox::SetCaption(const std::string& text) {
    auto* c = static_cast<QComboBox*>(widget_);
    if (style_ == csDropDown) {
        int i = items_.IndexOf(text);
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
    UseNativeInput({l->viewport()});
    SetParentColor(false);
    SetColor(clWindow);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    items_.OnChange = [this](TStrings::Change ch, int i) { ItemsChanged(ch, i); };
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

int TListBox::ItemIndex() const {
    return static_cast<QListWidget*>(widget_)->currentRow();
}

void TListBox::SetItemIndex(int index) {
    syncing_ = true;
    auto* l = static_cast<QListWidget*>(widget_);
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
    } else {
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

void TListBox::ClearSelection() {
    syncing_ = true;
    static_cast<QListWidget*>(widget_)->clearSelection();
    syncing_ = false;
}

int TListBox::TopIndex() const {
    auto* l = static_cast<QListWidget*>(widget_);
    QListWidgetItem* it = l->itemAt(2, 2);
    return it ? l->row(it) : 0;
}

void TListBox::SetTopIndex(int index) {
    auto* l = static_cast<QListWidget*>(widget_);
    if (index >= 0 && index < l->count()) l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

void TListBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted) ItemsChanged(TStrings::Change::Reset, -1);
}

int TListBox::ItemHeight() const {
    auto* l = static_cast<QListWidget*>(widget_);
    return l->count() ? l->sizeHintForRow(0) : QFontMetrics(l->font()).height();
}

int TListBox::ItemAtPos(TPoint p) const {
    auto* l = static_cast<QListWidget*>(widget_);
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
    pal.setColor(QPalette::Base, ToQColor(Color()));
    widget_->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// TScrollBar
// ---------------------------------------------------------------------------------------------

TScrollBar::TScrollBar(TWinControl* parent, TScrollBarKind kind)
    : TWinControl(parent, new QScrollBar(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical,
                                         parent->ClientWidget())),
      kind_(kind) {
    auto* s = static_cast<QScrollBar*>(widget_);
    UseNativeInput();
    s->setFocusPolicy(Qt::NoFocus);
    SyncWidget();
    QObject::connect(s, &QScrollBar::valueChanged, [this](int v) {
        if (!Destroying() && !syncing_) UserMoved(v);
    });
    if (kind == sbHorizontal)
        SetBounds(0, 0, 121, 16);
    else
        SetBounds(0, 0, 16, 121);
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    static_cast<QScrollBar*>(widget_)->setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::SyncWidget() {
    auto* s = static_cast<QScrollBar*>(widget_);
    syncing_ = true;
    int top = std::max(min_, max_ - std::max(0, pageSize_ - 1));
    s->setRange(min_, top);
    s->setSingleStep(smallChange_);
    s->setPageStep(pageSize_ > 0 ? pageSize_ : largeChange_);
    s->setValue(std::clamp(position_, min_, top));
    syncing_ = false;
}

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min) throw EErrort("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    bool changed = position != position_;
    min_ = min;
    max_ = max;
    position_ = position;
    SyncWidget();
    if (changed) Fire(OnChange, this);
}

void TScrollBar::UserMoved(int value) {
    if (value == position_) return;
    position_ = value;
    Fire(OnChange, this);
}

void TScrollBar::SetSmallChange(int change) {
    smallChange_ = change;
    SyncWidget();
}

void TScrollBar::SetLargeChange(int change) {
    largeChange_ = change;
    SyncWidget();
}

void TScrollBar::SetPageSize(int size) {
    pageSize_ = std::max(0, size);
    SyncWidget();
}

bool TScrollBar::WantsKey(uint16_t key) const {
    return key != vk::Tab && key != vk::Return && key != vk::Escape;
}
