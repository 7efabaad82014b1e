// The standard buttons on Qt widgets: push buttons, speed buttons, check boxes and radio buttons.
#include "ui/StdCtrls.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ui/Forms.h"
#include "ui/Internal.h"

using namespace ui::detail;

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
