// Menu items, pop-up menus and menu bars.
#include "ui/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

#include "ui/Controls.h"
#include "ui/Internal.h"

using namespace ui::detail;

namespace {
ui::PopupHook popupHook;

} // namespace

std::string ui::detail::StripAccelerators(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    MarkDestroying();
    for (TMenuItem* i : items_)
        i->parentItem_ = nullptr;
    if (parentItem_) parentItem_->Remove(this);
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    if (checked && radioItem_ && parentItem_) {
        // Radio items of one group in one menu: one checked at a time.
        for (TMenuItem* other : parentItem_->items_)
            if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
                other->checked_ = false;
    }
}

TMenuItem* TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
    return item;
}

TMenuItem* TMenuItem::Add(const std::string& caption, TNotifyEvent onClick, int tag) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    item->SetTag(tag);
    return Add(item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item->parentItem_) item->parentItem_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parentItem_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) items_.erase(it);
    item->parentItem_ = nullptr;
}

void TMenuItem::Clear() {
    auto items = items_;
    items_.clear();
    for (TMenuItem* i : items) {
        i->parentItem_ = nullptr;
        delete i;
    }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    std::string want = StripAccelerators(caption);
    for (TMenuItem* i : items_)
        if (StripAccelerators(i->caption_) == want) return i;
    return nullptr;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) ui::Guard([this] { OnClick(this); });
}

namespace ui {

void SetPopupHook(PopupHook hook) {
    popupHook = std::move(hook);
}

void FillQMenu(QMenu* menu, TMenuItem& items, TMenuItem** chosen) {
    QActionGroup* group = nullptr;
    int groupIndex = -1;
    for (int i = 0; i < items.Count(); ++i) {
        TMenuItem* item = items.Items(i);
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(ToQ(item->Caption()));
            sub->setEnabled(item->Enabled());
            FillQMenu(sub, *item, chosen);
            continue;
        }
        QAction* a = menu->addAction(ToQ(item->Caption()));
        a->setEnabled(item->Enabled());
        if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
            a->setCheckable(true);
            a->setChecked(item->Checked());
        }
        if (item->RadioItem()) {
            if (!group || groupIndex != item->GroupIndex()) {
                group = new QActionGroup(menu);
                groupIndex = item->GroupIndex();
            }
            group->addAction(a);
        }
        if (!item->ShortCut().empty()) a->setShortcut(QKeySequence(ToQ(item->ShortCut())));
        QObject::connect(a, &QAction::triggered, [item, chosen] {
            if (chosen)
                *chosen = item;
            else
                item->Click();
        });
    }
}

} // namespace ui

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), root_(std::make_unique<TMenuItem>(nullptr)) {}
TPopupMenu::~TPopupMenu() {
    root_->Clear();
}

void TPopupMenu::SetPopupComponent(TControl* control) {
    popupComponent_ = control;
    if (control) control->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

TMenuItem* TPopupMenu::Popup(int screenX, int screenY) {
    if (OnPopup) ui::Guard([this] { OnPopup(this); });
    TMenuItem* chosen = nullptr;
    if (popupHook) {
        chosen = popupHook(*this);
    } else {
        QMenu menu;
        ui::FillQMenu(&menu, *root_, &chosen);
        menu.exec(QPoint(screenX, screenY));
    }
    if (chosen) chosen->Click();
    return chosen;
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), root_(std::make_unique<TMenuItem>(nullptr)) {}
TMainMenu::~TMainMenu() {
    root_->Clear();
}

void TMainMenu::Attach(QWidget* menuBar) {
    bar_ = menuBar;
    Rebuild();
}

void TMainMenu::Rebuild() {
    auto* bar = qobject_cast<QMenuBar*>(bar_);
    if (!bar) return;
    bar->clear();
    for (int i = 0; i < root_->Count(); ++i) {
        TMenuItem* top = root_->Items(i);
        if (!top->Visible()) continue;
        if (top->Count() == 0) {
            QAction* a = bar->addAction(ToQ(top->Caption()));
            a->setEnabled(top->Enabled());
            QObject::connect(a, &QAction::triggered, [top] { top->Click(); });
            continue;
        }
        QMenu* m = bar->addMenu(ToQ(top->Caption()));
        m->setEnabled(top->Enabled());
        // Items are read when the menu opens, so changes made at run time show.
        QObject::connect(m, &QMenu::aboutToShow, [m, top] {
            m->clear();
            ui::FillQMenu(m, *top, nullptr);
        });
    }
}
