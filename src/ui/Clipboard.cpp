// The clipboard as Windows-1252 text.
#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/CodePage.h"

namespace Clipboard {

void SetText(const std::string& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return;
    // The old text and its forms are freed first: a large text is never held twice over.
    c->clear();
    c->setText(ui::ToQ(text));
}

void Clear() {
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

std::string GetText() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? ui::FromQ(c->text()) : std::string();
}

bool HasText() {
    QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    return m && m->hasText();
}

} // namespace Clipboard
