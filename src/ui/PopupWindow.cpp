// Pop-up forms that do not take the focus.
#include "ui/PopupWindow.h"

#include <QDialog>
#include <QGuiApplication>

#include "ui/Forms.h"

namespace ui {

void MakeNonActivatingPopup(TForm& form) {
    QDialog* w = form.Window();
    bool visible = w->isVisible();
    // A tool-tip window stays above its owner, has no frame and is never activated by showing it.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (visible) w->show();
}

void ShowPopupAt(TForm& form, int left, int top, int width, int height) {
    QDialog* w = form.Window();
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    form.SetBounds(left, top, width, height);
    // The control's own visibility, not the form's showing (which activates the window and moves
    // the focus into it).
    static_cast<TControl&>(form).TControl::SetVisible(true);
    // The headless platform has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
}

} // namespace ui
