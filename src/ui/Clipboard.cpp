// The clipboard as Windows-1252 text.
#include "ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include <utility>

#include "ui/CodePage.h"

namespace Clipboard {

namespace {

const QString& PlainText() {
    static const QString format = QStringLiteral("text/plain");
    return format;
}

// This program's text on the clipboard: held in its Windows-1252 bytes, offered as plain text and
// converted to Unicode when a reader retrieves it (Qt asks retrieveData for every read of the
// text, and for every format a paste in another program asks for).
class EightBitText final : public QMimeData {
public:
    explicit EightBitText(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }

    QStringList formats() const override { return {PlainText()}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == PlainText(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        // Qt turns the text into the type or encoding the reader wants (UTF-8 bytes for data()).
        if (mimeType != PlainText()) return QVariant();
        return QVariant(ui::ToQ(text_));
    }

private:
    const std::string text_;
};

} // namespace

void SetText(const std::string& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return;
    // The old text and any form of it are freed before the new one is copied: a large text is
    // never held twice over.
    c->clear();
    c->setMimeData(new EightBitText(text));
}

void SetText(std::string&& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return;
    c->clear();
    c->setMimeData(new EightBitText(std::move(text)));
}

void Clear() {
    if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

std::string GetText() {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return std::string();
    if (const auto* own = dynamic_cast<const EightBitText*>(c->mimeData())) return own->Text();
    return ui::FromQ(c->text());
}

bool HasText() {
    QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    return m && m->hasText();
}

} // namespace Clipboard
