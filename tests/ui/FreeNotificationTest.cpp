// Free notifications: whoever keeps a raw pointer to a component it does not own is told when that
// component is deleted, whichever of the two goes first; the layer's own holders (a control's pop-up
// menu, the control a menu was shown for, a form's active control) clear their pointers that way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/testing/Input.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

namespace {

// Keeps a pointer to a component of someone else's and records what it was told.
class THolder : public TComponent {
public:
    explicit THolder(TComponent* owner) : TComponent(owner) {}
    void Hold(TComponent* c) {
        held = c;
        if (c) c->FreeNotification(this);
    }
    TComponent* held = nullptr;
    std::vector<TComponent*> told;
    // Runs inside a notification (to delete something else then, say).
    std::function<void()> onTold;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation != opRemove) return;
        told.push_back(component);
        if (component == held) held = nullptr;
        if (onTold) onTold();
    }
};

TEST(FreeNotification, TheHolderIsToldOnceWhicheverGoesFirst) {
    // The held one goes first: the holder is told once, also when it asked twice.
    auto holder = std::make_unique<THolder>(nullptr);
    auto* held = new TComponent(nullptr);
    holder->Hold(held);
    held->FreeNotification(holder.get());
    delete held;
    EXPECT_EQ(holder->held, nullptr);
    ASSERT_EQ(holder->told.size(), 1u);

    // The holder goes first: the held one's later deletion reaches nobody.
    auto* early = new THolder(nullptr);
    auto later = std::make_unique<TComponent>(nullptr);
    early->Hold(later.get());
    delete early;
    later.reset();

    // A component deleted with its owner tells its holders as well.
    auto owner = std::make_unique<TComponent>(nullptr);
    THolder watcher(nullptr);
    watcher.Hold(new TComponent(owner.get()));
    owner.reset();
    EXPECT_EQ(watcher.held, nullptr);
    EXPECT_EQ(watcher.told.size(), 1u);
}

TEST(FreeNotification, AHolderDeletedWhileAnotherIsToldIsNotToldAfterwards) {
    auto* held = new TComponent(nullptr);
    auto* first = new THolder(nullptr);
    auto* second = new THolder(nullptr);
    first->Hold(held);
    second->Hold(held);
    // Whichever is told first deletes the other.
    first->onTold = [&] {
        delete second;
        second = nullptr;
    };
    second->onTold = [&] {
        delete first;
        first = nullptr;
    };
    delete held;
    EXPECT_TRUE((first == nullptr) != (second == nullptr));
    THolder* left = first ? first : second;
    EXPECT_EQ(left->told.size(), 1u);
    EXPECT_EQ(left->held, nullptr);
    delete left;
}

TEST(FreeNotification, ControlsAndFormsForgetTheMenusAndControlsDeletedUnderThem) {
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto* edit = new TEdit(&form);
    auto* panel = new TPanel(&form);
    panel->SetBounds(0, 40, 200, 60);
    // A menu owned by another form, as a dialog's menu lent to a page would be.
    auto lender = std::make_unique<TForm>(nullptr);
    auto* menu = new TPopupMenu(lender.get());
    menu->Items().Add("Item", {});
    panel->SetPopupMenu(menu);
    form.SetActiveControl(edit);
    form.ShowForm();
    {
        ui::testing::Responder r;
        r.PickMenu("");
        ui::testing::MouseClick(*panel, 10, 10, mbRight);
        EXPECT_EQ(menu->PopupComponent(), panel);
        EXPECT_EQ(r.Pending(), 0u);
    }
    lender.reset();
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    // A right click now opens nothing (no menu is asked for).
    ui::testing::MouseClick(*panel, 10, 10, mbRight);

    // The menu forgets the control it was shown for when that control goes.
    TPopupMenu own(nullptr);
    panel->SetPopupMenu(&own);
    own.SetPopupComponent(panel);
    delete panel;
    EXPECT_EQ(own.PopupComponent(), nullptr);

    delete edit;
    EXPECT_EQ(form.ActiveControl(), nullptr);
    form.Hide();
}

} // namespace
