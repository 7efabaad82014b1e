#pragma once
// Message boxes and the open / save file dialogs.
#include <functional>
#include <string>
#include <vector>

#include "ui/Types.h"

class TForm;

// Shows a modal message box (texts in Windows-1252; "\n" breaks lines) and returns the button
// pressed. The box is a TForm whose buttons are named "OK", "Cancel", "Yes" and "No"; Esc and the
// close box answer Cancel (No when there is no Cancel button, OK for a lone OK button).
MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons = MsgButtons::OK,
                     MsgIcon icon = MsgIcon::None);
// A box with the application title as caption and an OK button.
void ShowMessage(const std::string& text);

namespace ui {
// The message box form, for tests: true when form is a message box, with its caption and text.
bool IsMessageBox(const TForm& form);
std::string MessageBoxText(const TForm& form);
} // namespace ui

// Options of the file dialogs.
using TOpenOptions = unsigned;
inline constexpr TOpenOptions ofOverwritePrompt = 1u << 0, ofHideReadOnly = 1u << 1, ofNoChangeDir = 1u << 2,
                              ofAllowMultiSelect = 1u << 3, ofPathMustExist = 1u << 4,
                              ofFileMustExist = 1u << 5, ofCreatePrompt = 1u << 6;

// The common part of the open and save dialogs. Filter: "Text files (*.txt)|*.txt|All files|*.*";
// patterns match file names without regard to case. FilterIndex counts from 1.
class TFileDialog : public TComponent {
public:
    explicit TFileDialog(TComponent* owner, bool save);
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string DefaultExt; // without the dot; appended when the chosen name has no extension
    std::string FileName;
    std::string InitialDir;
    TOpenOptions Options = ofHideReadOnly;
    // Shows the dialog; true when the user chose a file (FileName then holds the full path).
    bool Execute();
    bool IsSave() const { return save_; }
    // The chosen files when ofAllowMultiSelect is set.
    std::vector<std::string> Files;

    // Pure helpers (tested on their own): the Qt filter text with the patterns as written (the
    // dialog matches them without regard to case), and whether name matches one of the patterns
    // "*.txt;*.prn" without regard to case.
    static std::string QtFilter(const std::string& filter);
    static bool Matches(const std::string& patterns, const std::string& name);

private:
    bool save_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, false) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, true) {}
};

namespace ui {
// Test hook: when set, Execute calls it instead of showing a dialog; it fills FileName (and Files)
// and returns what Execute returns.
using FileDialogHook = std::function<bool(TFileDialog& dialog)>;
void SetFileDialogHook(FileDialogHook hook);
} // namespace ui
