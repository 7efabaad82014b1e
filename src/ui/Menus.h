#pragma once
// Pop-up and main menus with items built at run time.
#include <memory>
#include <string>
#include <vector>

#include "ui/Types.h"

class TControl;
class TForm;
class QMenu;
class QWidget;

// A menu item: caption ("-" makes a separator), tag, check mark (radio items of one GroupIndex
// uncheck each other when checked by a click), enabled, visible, shortcut text ("Ctrl+C"), submenu
// items. Items own their subitems.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool radio) { radioItem_ = radio; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    // Clicking checks or unchecks the item itself before OnClick.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const std::string& ShortCut() const { return shortcut_; }
    void SetShortCut(const std::string& shortcut) { shortcut_ = shortcut; }
    bool IsSeparator() const { return caption_ == "-"; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int c) { helpContext_ = c; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const { return parentItem_; }
    // Adds an item (which this item then owns); returns it.
    TMenuItem* Add(TMenuItem* item);
    // Makes, adds and returns a new item.
    TMenuItem* Add(const std::string& caption, TNotifyEvent onClick = {}, int tag = 0);
    TMenuItem* AddSeparator() { return Add("-"); }
    void Insert(int index, TMenuItem* item);
    // Removes the item from this menu without deleting it.
    void Remove(TMenuItem* item);
    // Deletes every subitem.
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The subitem whose caption (without '&') is caption, or null. Searches one level.
    TMenuItem* Find(const std::string& caption) const;
    // Does what a user's choice does: the check rules, then OnClick.
    void Click();

    TNotifyEvent OnClick;

private:
    std::string caption_;
    std::string shortcut_;
    bool checked_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int groupIndex_ = 0;
    int helpContext_ = 0;
    TMenuItem* parentItem_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// A menu shown at a point; a control whose PopupMenu is set shows it after a right-button release
// (after OnMouseUp, so a handler there may switch the control's menu first).
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    TMenuItem& Items() { return *root_; }
    // The control the menu was last shown for.
    TControl* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TControl* control);
    // Shows the menu at a screen point and waits for the choice; the chosen item's Click runs
    // afterwards. Returns the chosen item or null.
    TMenuItem* Popup(int screenX, int screenY);
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TMenuItem> root_;
    TControl* popupComponent_ = nullptr;
};

// A menu bar of a form (TForm::SetMenu). Call Rebuild after changing items while it is shown.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    TMenuItem& Items() { return *root_; }
    void Rebuild();
    // Internal: the form's menu bar widget this menu fills.
    void Attach(QWidget* menuBar);

private:
    std::unique_ptr<TMenuItem> root_;
    QWidget* bar_ = nullptr;
};

namespace ui {
// Test hook: when set, Popup calls it instead of showing a menu; it returns the item to choose
// (or null for none).
using PopupHook = std::function<TMenuItem*(TPopupMenu& menu)>;
void SetPopupHook(PopupHook hook);
// Fills a Qt menu from an item's subitems. With chosen, a triggered item is stored there;
// without, its Click runs at once.
void FillQMenu(QMenu* menu, TMenuItem& items, TMenuItem** chosen);
} // namespace ui
