// Hints, the hourglass and the mouse capture.
#include "ui/Hints.h"

#include <QApplication>
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Internal.h"

namespace ui {

namespace {
int busy = 0;
}

void ShowHintAt(TControl* control, const std::string& text, int x, int y) {
    if (Application) Application->SetHintText(text);
    if (control) control->SetHint(text);
    QWidget* w = control ? control->Widget() : nullptr;
    QPoint global = w ? w->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    int pause = Application ? Application->HintHidePause() : 2500;
    if (text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, ToQ(text), w, QRect(), pause);
}

void HideHint() {
    QToolTip::hideText();
}

void PushBusyCursor() {
    if (busy++ == 0 && qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void PopBusyCursor() {
    if (busy <= 0) return;
    if (--busy == 0 && qApp) QApplication::restoreOverrideCursor();
}

int BusyDepth() {
    return busy;
}

void ReleaseMouseCapture() {
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
}

} // namespace ui
