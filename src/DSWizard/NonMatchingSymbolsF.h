#pragma once
// TNonMatchingSymbolsForm: turns typed symbols into symbols the factsheet knows. Each symbol is
// tried as typed and in a fixed series of variants; what still cannot be found is either named in
// a notice (the first one) or listed in the dialog "Unresolved Symbol Reassignment", where the user
// types or picks a replacement for each. The caller owns the dialog object.
#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "ui/ui.h"

class TNonMatchingSymbolsForm : public TForm {
public:
    explicit TNonMatchingSymbolsForm(TComponent* owner);

    // Resolves symbols in place: empty entries removed, the rest upper-cased, sorted and without
    // repeats, then each one found on the side isStock gives (inactive markets included) or
    // replaced. True: every remaining entry was found. False: the user was told about a symbol
    // that cannot be found (notice mode) or cancelled the dialog (list mode). With dropUnresolved
    // the entries that cannot be found are removed instead and the result is true.
    // found, when given, receives the market number of every returned entry, in step with symbols:
    // the market the entry was found as, also where the entry kept its typed text.
    bool ResolveSymbols(int isStock, ScalingList<CString>& symbols, bool dropUnresolved,
                        ScalingList<long>* found = nullptr);

    // List mode: the dialog lists the unresolved symbols. Off: a notice names the first one.
    bool ListUnresolved = false;

    TStringGrid* Grid = nullptr;
    TLabel* SymbolCountLabel = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button1 = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Copy1 = nullptr;
    TMenuItem* LookInFactsheet1 = nullptr;

    void GridMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void GridDblClick(TObject* sender);
    void GridKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void LookInFactsheet1Click(TObject* sender);
    void Button1Click(TObject* sender);
    // Puts the chosen market of the factsheet dialog into the current row's "Use" cell.
    void PickReplacementFromFactsheet();
    // Checks every filled row; the first that names no market raises "Invalid symbol.".
    void OKButtonClick(TObject* sender);
    void Copy1Click(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);

    // The side a "Type" cell names: 1 for "S" (stock), 0 for anything else (futures side).
    static int SideOfType(const std::string& type);

private:
    int isStock_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
};
