// Message boxes (forms of the layer, so tests can answer them) and the file dialogs.
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <cctype>

#include "ui/Forms.h"
#include "ui/Internal.h"
#include "ui/StdCtrls.h"

using namespace ui::detail;

namespace {

ui::FileDialogHook fileDialogHook;

class TMessageForm : public TForm {
public:
    TMessageForm(const std::string& caption, const std::string& text, MsgButtons buttons, MsgIcon icon)
        : TForm(Application), text_(text) {
        SetName("MessageBox");
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        SetCaption(caption);
        QFontMetrics fm(ToQFont(Font()));
        QString q = ToQ(text);
        QRect br = fm.boundingRect(QRect(0, 0, 420, 2000), Qt::TextWordWrap, q);
        int iconW = icon == MsgIcon::None ? 0 : 32 + 12;
        int left = 12 + iconW;
        int textH = std::max(br.height(), icon == MsgIcon::None ? 0 : 32);

        if (icon != MsgIcon::None) {
            auto* img = new QLabel(ClientWidget());
            QStyle::StandardPixmap sp = icon == MsgIcon::Error         ? QStyle::SP_MessageBoxCritical
                                        : icon == MsgIcon::Warning     ? QStyle::SP_MessageBoxWarning
                                        : icon == MsgIcon::Information ? QStyle::SP_MessageBoxInformation
                                                                       : QStyle::SP_MessageBoxQuestion;
            img->setPixmap(QApplication::style()->standardIcon(sp).pixmap(32, 32));
            img->setGeometry(12, 12, 32, 32);
        }
        auto* label = new TLabel(this);
        label->SetName("Message");
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetBounds(left, 12 + (textH - br.height()) / 2, br.width() + 4, br.height());
        static_cast<QLabel*>(label->Widget())->setText(q);

        struct Spec {
            const char* name;
            const char* caption;
            int result;
        };
        std::vector<Spec> specs;
        switch (buttons) {
        case MsgButtons::OK:
            specs = {{"OK", "OK", mrOk}};
            break;
        case MsgButtons::OKCancel:
            specs = {{"OK", "OK", mrOk}, {"Cancel", "Cancel", mrCancel}};
            break;
        case MsgButtons::YesNo:
            specs = {{"Yes", "&Yes", mrYes}, {"No", "&No", mrNo}};
            break;
        case MsgButtons::YesNoCancel:
            specs = {{"Yes", "&Yes", mrYes}, {"No", "&No", mrNo}, {"Cancel", "Cancel", mrCancel}};
            break;
        }
        int bw = 75, gap = 8;
        int total = static_cast<int>(specs.size()) * bw + (static_cast<int>(specs.size()) - 1) * gap;
        int width = std::max(left + br.width() + 16, total + 24);
        width = std::max(width, 180);
        int top = 12 + textH + 16;
        int x = (width - total) / 2;
        for (size_t i = 0; i < specs.size(); ++i) {
            auto* b = new TButton(this);
            b->SetName(specs[i].name);
            b->SetCaption(specs[i].caption);
            b->SetModalResult(specs[i].result);
            b->SetBounds(x, top, bw, 25);
            if (i == 0) {
                b->SetDefault(true);
                SetActiveControl(b);
            }
            x += bw + gap;
        }
        // Esc and the close box: the Cancel button, or the lone OK button; a Yes/No box must be
        // answered (as the system's own boxes do).
        if (buttons == MsgButtons::YesNo) {
            OnCloseQuery = [this](TObject*, bool& canClose) {
                if (ModalResult() == mrCancel) canClose = false;
            };
        } else {
            for (int i = 0; i < ControlCount(); ++i)
                if (auto* b = dynamic_cast<TButton*>(Controls(i));
                    b && (b->ModalResult() == mrCancel || buttons == MsgButtons::OK))
                    b->SetCancel(true);
        }
        SetClientSize(width, top + 25 + 12);
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Wildcard match with '*' and '?', without regard to case.
bool Wild(const char* p, const char* s) {
    if (*p == 0) return *s == 0;
    if (*p == '*') return Wild(p + 1, s) || (*s && Wild(p, s + 1));
    if (*s == 0) return false;
    if (*p == '?' ||
        std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*s)))
        return Wild(p + 1, s + 1);
    return false;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons, MsgIcon icon) {
    if (!qApp) return Ui().MessageBox(caption, text, buttons, icon);
    TMessageForm box(caption, text, buttons, icon);
    int r = box.ShowModal();
    switch (r) {
    case mrOk:
        return MsgResult::OK;
    case mrYes:
        return MsgResult::Yes;
    case mrNo:
        return MsgResult::No;
    default:
        if (buttons == MsgButtons::OK) return MsgResult::OK;
        if (buttons == MsgButtons::YesNo) return MsgResult::No;
        return MsgResult::Cancel;
    }
}

void ShowMessage(const std::string& text) {
    MessageBox(Application ? Application->Title() : std::string(), text, MsgButtons::OK, MsgIcon::None);
}

namespace ui {
bool IsMessageBox(const TForm& form) {
    return dynamic_cast<const TMessageForm*>(&form) != nullptr;
}

std::string MessageBoxText(const TForm& form) {
    auto* m = dynamic_cast<const TMessageForm*>(&form);
    return m ? m->Text() : std::string();
}

void SetFileDialogHook(FileDialogHook hook) {
    fileDialogHook = std::move(hook);
}
} // namespace ui

// ---------------------------------------------------------------------------------------------

TFileDialog::TFileDialog(TComponent* owner, bool save) : TComponent(owner), save_(save) {}

std::string TFileDialog::QtFilter(const std::string& filter) {
    if (filter.empty()) return std::string();
    auto parts = Split(filter, '|');
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (const std::string& pat : Split(parts[i + 1], ';')) {
            std::string p = Trim(pat);
            if (p.empty()) continue;
            if (p == "*.*") p = "*";
            if (!patterns.empty()) patterns += ' ';
            patterns += p;
        }
        if (!out.empty()) out += ";;";
        std::string name = parts[i];
        // The dialog shows the patterns from the parentheses; keep the name's own text before them.
        auto paren = name.find('(');
        if (paren != std::string::npos) name = Trim(name.substr(0, paren));
        out += name + " (" + patterns + ")";
    }
    return out;
}

bool TFileDialog::Matches(const std::string& patterns, const std::string& name) {
    for (const std::string& pat : Split(patterns, ';')) {
        std::string p = Trim(pat);
        if (p == "*.*") p = "*";
        if (!p.empty() && Wild(p.c_str(), name.c_str())) return true;
    }
    return false;
}

bool TFileDialog::Execute() {
    Files.clear();
    if (fileDialogHook) {
        bool ok = fileDialogHook(*this);
        if (ok && Files.empty()) Files.push_back(FileName);
        return ok;
    }
    QFileDialog dlg(nullptr, ToQ(Title));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save_)
        dlg.setFileMode(QFileDialog::AnyFile);
    else
        dlg.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    if (save_ && !(Options & ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The patterns are shown as written and match file names without regard to case, as on the
    // file system the suite comes from.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    QStringList filters = ToQ(QtFilter(Filter)).split(";;", Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        int idx = std::clamp(FilterIndex, 1, static_cast<int>(filters.size())) - 1;
        dlg.selectNameFilter(filters[idx]);
    }
    if (!DefaultExt.empty()) dlg.setDefaultSuffix(ToQ(DefaultExt));
    QString start = ToQ(InitialDir);
    if (!FileName.empty()) {
        QFileInfo fi(QString::fromUtf8(FileName.c_str()));
        if (fi.isAbsolute()) start = fi.absolutePath();
        dlg.selectFile(fi.fileName());
    }
    if (!start.isEmpty()) dlg.setDirectory(start);
    if (dlg.exec() != QDialog::Accepted) return false;
    QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    for (const QString& f : chosen)
        Files.push_back(f.toStdString());
    FileName = Files.front();
    FilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (!DefaultExt.empty() && QFileInfo(QString::fromUtf8(FileName.c_str())).suffix().isEmpty())
        FileName += "." + DefaultExt;
    return true;
}
