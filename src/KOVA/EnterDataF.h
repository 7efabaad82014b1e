#pragma once
// TEnterDataForm: the dialog in which the user sees, types and corrects the per-trade profits and
// losses of the evaluation, one per row of the right-hand grid, with the trade statistics of the
// list in the left-hand grid. It can save the list as a text file and print the statistics.
#include "Util/ScalingList.h"
#include "ui/ui.h"

class TEnterDataForm : public TForm {
public:
    explicit TEnterDataForm(TComponent* owner);
    ~TEnterDataForm() override;

    // The list being edited (not owned); set by the opener before LoadPLList.
    ScalingList<double>* PLList = nullptr;
    // 1 from creation until OK succeeds.
    int Cancelled = 1;

    TLabel* Label1 = nullptr;
    TStringGrid* PerfGrid = nullptr;
    TStringGrid* PLGrid = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* SaveButton = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* SelectAll1 = nullptr;
    TMenuItem* Delete1 = nullptr;
    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* Print1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    // Fills the grid from PLList and computes the statistics. The list as it is now is what
    // leaving the dialog without OK gives back.
    void LoadPLList();
    // Reads the grid back into PLList, computes the statistics and fills the statistics grid.
    void UpdateStatistics();
    // Shows the dialog modally. When it was left without a successful OK, PLList is put back as
    // LoadPLList found it, so that Cancel undoes the edits.
    int ShowModal();

    void OKButtonClick(TObject* sender);
    void CancelButtonClick(TObject* sender);
    void SaveButtonClick(TObject* sender);
    void SelectAll1Click(TObject* sender);
    void Delete1Click(TObject* sender);
    void Print1Click(TObject* sender);
    void PLGridSelectCell(TObject* sender, int col, int row, bool& canSelect);
    void PLGridKeyPress(TObject* sender, char& key);
    void FormCreate(TObject* sender);
    void FormResize(TObject* sender);

    // The first and last selected rows of PLGrid.
    int SelectionTop() const;
    int SelectionBottom() const;
    // Selects the rows top to bottom of PLGrid.
    void SelectRows(int top, int bottom);

private:
    void ReadBack();
    [[noreturn]] void RefuseCell(int row, const std::string& message);
    void FillStatistics();
    void FitStatisticsColumns();
    void PrintStatistics();

    ScalingList<double> original_;
    bool haveOriginal_ = false;
    bool readingBack_ = false;
};
