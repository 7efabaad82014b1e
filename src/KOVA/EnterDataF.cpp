// The Enter Data dialog.
#include "EnterDataF.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "KOVA/model/Conversions.h"
#include "KOVA/model/PLTextFile.h"
#include "KOVA/model/TradeRange.h"
#include "Studying/TradeStatistics.h"
#include "Util/Errors.h"

namespace {

// The publisher's address on the second line of the printed statistics.
const char kPublisherAddress[] = "www.tarnwick.com";

std::string Money(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

std::string Count(int32_t value) {
    return std::to_string(value);
}

std::string Percent(double value) {
    return Money(value) + "%";
}

std::string Pair(double a, double s) {
    return Money(a + s) + "/" + Money(a - s);
}

bool IsBlank(const std::string& text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

bool IsNumberCharacter(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

} // namespace

TEnterDataForm::TEnterDataForm(TComponent* owner) : TForm(owner) {
    SetName("EnterDataForm");
    SetCaption("Enter Data");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetClientSize(552, 536);
    SetHelpContext(82200);
    OnResize = Bind(this, &TEnterDataForm::FormResize);
    OnCreate = Bind(this, &TEnterDataForm::FormCreate);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetBounds(8, 8, 199, 49);
    Label1->SetCaption("Enter the profits (i.e. 100.25) and losses (i.e. -100.25) as dollar figures in the "
                       "right hand column.");

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->SetName("PopupMenu2");
    Print1 = PopupMenu2->Items().Add("Print", Bind(this, &TEnterDataForm::Print1Click));
    Print1->SetName("Print1");

    PerfGrid = new TStringGrid(this);
    PerfGrid->SetName("PerfGrid");
    PerfGrid->SetBounds(8, 64, 289, 409);
    PerfGrid->SetColCount(2);
    PerfGrid->SetFixedCols(0);
    PerfGrid->SetFixedRows(1);
    PerfGrid->SetRowCount(30);
    PerfGrid->SetDefaultRowHeight(18);
    PerfGrid->SetColWidth(0, 164);
    PerfGrid->SetColWidth(1, 104);
    PerfGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                         goColSizing);
    PerfGrid->SetCell(0, 0, "Statistic");
    PerfGrid->SetCell(1, 0, "Value");
    PerfGrid->SetPopupMenu(PopupMenu2);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    SelectAll1 = PopupMenu1->Items().Add("Select All", Bind(this, &TEnterDataForm::SelectAll1Click));
    SelectAll1->SetName("SelectAll1");
    SelectAll1->SetShortCut("Ctrl+A");
    Delete1 = PopupMenu1->Items().Add("Delete", Bind(this, &TEnterDataForm::Delete1Click));
    Delete1->SetName("Delete1");

    PLGrid = new TStringGrid(this);
    PLGrid->SetName("PLGrid");
    PLGrid->SetBounds(372, 15, 172, 478);
    PLGrid->SetColCount(1);
    PLGrid->SetFixedCols(0);
    PLGrid->SetFixedRows(1);
    PLGrid->SetRowCount(5);
    PLGrid->SetDefaultRowHeight(18);
    PLGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                       goEditing);
    PLGrid->SetPopupMenu(PopupMenu1);
    // Enter typed into a cell's editor ends the edit there and never reaches the grid's key
    // handler; it counts as the Enter key of the grid once the edit is in the cell.
    PLGrid->OnEditCommit = [this](TObject* sender, int, int) {
        char key = '\r';
        PLGridKeyPress(sender, key);
    };
    PLGrid->OnKeyPress = Bind(this, &TEnterDataForm::PLGridKeyPress);
    PLGrid->OnSelectCell = Bind(this, &TEnterDataForm::PLGridSelectCell);
    // The menu's shortcut works while the grid has the focus.
    PLGrid->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        if ((shift & ssCtrl) && (key == 'A' || key == 'a')) {
            key = 0;
            SelectAll1Click(sender);
        }
    };

    auto button = [this](const char* name, const char* caption, int left) {
        TButton* b = new TButton(this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetBounds(left, 465, 75, 25);
        return b;
    };
    OKButton = button("OKButton", "OK", 24);
    OKButton->SetHelpContext(82500);
    OKButton->OnClick = Bind(this, &TEnterDataForm::OKButtonClick);
    CancelButton = button("CancelButton", "Cancel", 112);
    CancelButton->SetCancel(true);
    CancelButton->OnClick = Bind(this, &TEnterDataForm::CancelButtonClick);
    SaveButton = button("SaveButton", "Save", 200);
    SaveButton->OnClick = Bind(this, &TEnterDataForm::SaveButtonClick);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName("SaveDialog1");
    SaveDialog1->Filter = "Text File|*.*";
    SaveDialog1->DefaultExt = "txt";

    DoCreate();
}

TEnterDataForm::~TEnterDataForm() = default;

void TEnterDataForm::FormCreate(TObject*) {
    FormResize(this);
    SetActiveControl(PLGrid);
}

void TEnterDataForm::FormResize(TObject*) {
    const int w = Width(), h = Height();
    PerfGrid->SetHeight(h - 158);
    PerfGrid->SetWidth((w - 430) / 2 + 241);
    PerfGrid->SetDefaultColWidth((PerfGrid->Width() - 30) / 2);
    FitStatisticsColumns();
    PLGrid->SetHeight(h - 89);
    PLGrid->SetLeft((w - 430) / 2 + 256);
    PLGrid->SetWidth((w - 430) / 2 + 161);
    PLGrid->SetDefaultColWidth(PLGrid->Width() - 25);
    OKButton->SetTop(h - 71);
    CancelButton->SetTop(h - 71);
    SaveButton->SetTop(h - 71);
}

void TEnterDataForm::LoadPLList() {
    const int n = PLList ? PLList->GetCount() : 0;
    if (PLList) {
        original_ = *PLList;
        haveOriginal_ = true;
    }
    if (PLGrid->RowCount() - 1 - n < 10) PLGrid->SetRowCount(n + 21);
    PLGrid->SetCell(0, 0, "Profit/Loss per trade");
    for (int r = 1; r <= n; ++r)
        PLGrid->SetCell(0, r, Money((*PLList)[r - 1]));
    for (int r = n + 1; r < PLGrid->RowCount(); ++r)
        if (!PLGrid->Cell(0, r).empty()) PLGrid->SetCell(0, r, "");
    UpdateStatistics();
}

int TEnterDataForm::ShowModal() {
    const int result = TForm::ShowModal();
    if (Cancelled && haveOriginal_ && PLList) *PLList = original_;
    return result;
}

void TEnterDataForm::UpdateStatistics() {
    for (int r = PerfGrid->RowCount() - 1; r >= 1; --r) {
        PerfGrid->SetCell(0, r, "");
        PerfGrid->SetCell(1, r, "");
    }
    if (!PLList) return;
    ReadBack();
    if (PLGrid->RowCount() - 1 - PLList->GetCount() < 10) PLGrid->SetRowCount(2 * PLList->GetCount() + 21);
    FillStatistics();
}

// Rebuilds PLList from the grid in row order; empty rows are skipped. A cell that is not a number
// is selected with its editor open, and raises; the list then holds the values above it.
void TEnterDataForm::ReadBack() {
    PLList->Reserve(0);
    readingBack_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{readingBack_};
    const int rows = PLGrid->RowCount();
    for (int r = 1; r < rows; ++r) {
        const std::string& text = PLGrid->Cell(0, r);
        if (text.empty() || IsBlank(text)) continue;
        size_t i = text.find_first_not_of(' ');
        int numberCharacters = 0;
        while (i < text.size() && IsNumberCharacter(text[i]))
            ++numberCharacters, ++i;
        if (numberCharacters == 0 || (text.size() == 1 && !std::isdigit(static_cast<unsigned char>(text[0]))))
            RefuseCell(r, text + " is not a number");
        const double value = StrToFloat(text);
        // A value beyond the single precision of the capital analysis is refused the same way.
        if (!IsTradeInRange(value)) RefuseCell(r, text + " is out of range");
        PLList->Add(value);
    }
}

// Selects the bad cell with its editor open, so that the user can mend it, and raises the error.
void TEnterDataForm::RefuseCell(int row, const std::string& message) {
    PLGrid->MoveTo(0, row);
    PLGrid->SetEditorMode(true);
    RaiseError(message);
}

void TEnterDataForm::FillStatistics() {
    TStudy::PLStatistics s;
    s.Calculate(*PLList, ScalingList<double>(), -1, -1);
    const double n = s.NumTrades;
    struct Row {
        const char* label;
        std::string text;
    } rows[] = {
        {"Total Net Profit", Money(s.NetProfit)},
        {"Gross Profit", Money(s.GrossProfit)},
        {"Gross Loss", Money(s.GrossLoss)},
        {"Total # of trades", Count(s.NumTrades)},
        {"Number winning trades", Count(s.NumWinners)},
        {"Number losing trades", Count(s.NumLosers)},
        {"Percent Profitable", Percent(s.NumTrades != 0 ? s.NumWinners * 100 / n : 0)},
        {"Largest winning trade", Money(s.LargestWin)},
        {"Average winning trade", Money(s.AverageWin)},
        {"Largest losing trade", Money(s.LargestLoss)},
        {"Average losing trade", Money(s.AverageLoss)},
        {"Ratio avg win/avg loss", Money(s.WinLossRatio)},
        {"Average trade (win & loss)", Money(s.NumTrades != 0 ? s.NetProfit / n : 0)},
        {"Max consec. Winners", Count(s.MaxConsecutiveWins)},
        {"Max consec. Losers", Count(s.MaxConsecutiveLosses)},
        {"Profit Factor", Money(std::abs(s.GrossLoss) >= 0.00001 ? s.GrossProfit / -s.GrossLoss : 0)},
        {"Low Point in Equity Curve", Money(s.LowPointInEquity)},
        {"Total Net Profit/Low Point in Equity Curve",
         Percent(std::abs(s.LowPointInEquity) >= 0.00001 ? 100 * s.NetProfit / -s.LowPointInEquity : 0)},
        {"Average trade",
         Money(s.NumTrades != 0 ? (s.NumWinners * s.AverageWin + s.NumLosers * s.AverageLoss) / n : 0)},
        {"Stdev of trades", Money(s.StdDevTrade)},
        {"Average trade +/- Stdev", Pair(s.AverageTrade, s.StdDevTrade)},
        {"Maximum Closed Drawdown", Money(s.MaxClosedDrawdown)},
        {"Average Closed Drawdown", Money(s.AvgClosedDrawdown)},
        {"Stdev Closed Drawdown", Money(s.StdClosedDrawdown)},
        {"Average Closed Drawdown +/- Stdev", Pair(s.AvgClosedDrawdown, s.StdClosedDrawdown)},
        {"Net Prft/Largest Loss",
         Money(std::abs(s.LargestLoss) >= 0.00001 ? s.NetProfit / -s.LargestLoss : 0)},
        {"Net Prft/Max Closed Drawdown",
         Money(std::abs(s.MaxClosedDrawdown) >= 0.00001 ? s.NetProfit / -s.MaxClosedDrawdown : 0)},
        {"Largest profit % of Net Profit",
         Percent(std::abs(s.NetProfit) >= 0.00001 ? 100 * s.LargestWin / s.NetProfit : 0)},
        {"Largest loss % of Net Profit",
         Percent(std::abs(s.NetProfit) >= 0.00001 ? -s.LargestLoss * 100 / s.NetProfit : 0)},
    };
    int r = 1;
    for (const Row& row : rows) {
        PerfGrid->SetCell(0, r, row.label);
        PerfGrid->SetCell(1, r, row.text);
        ++r;
    }
    PerfGrid->SetRowCount(30);
    FitStatisticsColumns();
}

// Each statistics column is at least as wide as its widest text, so that no label or value is cut,
// and at least the default width while the grid has room for it. When the texts are together wider
// than the grid in the form's face, the grid shows them in the narrow face, so that the values stay
// in view at its right edge; once they fit in the form's face (a wider dialog, other values), the
// grid takes that face again.
void TEnterDataForm::FitStatisticsColumns() {
    auto fit = [this] {
        const int last = PerfGrid->ColCount() - 1;
        int left = PerfGrid->ClientWidth();
        for (int c = 0; c < last; ++c) {
            PerfGrid->SetColWidth(c, std::max(PerfGrid->DefaultColWidth(), PerfGrid->ContentWidth(c)));
            left -= PerfGrid->ColWidth(c);
        }
        // The last column gives up its default width to stay inside the grid.
        const int content = PerfGrid->ContentWidth(last);
        PerfGrid->SetColWidth(last, std::max(content, std::min(PerfGrid->DefaultColWidth(), left)));
        return content <= left;
    };
    PerfGrid->SetParentFont(true);
    if (fit()) return;
    PerfGrid->Font().SetName("Arial Narrow");
    fit();
}

void TEnterDataForm::OKButtonClick(TObject*) {
    UpdateStatistics();
    Cancelled = 0;
    SetModalResult(mrOk);
}

void TEnterDataForm::CancelButtonClick(TObject*) {
    Close();
}

void TEnterDataForm::SaveButtonClick(TObject*) {
    if (!SaveDialog1->Execute()) return;
    // The list as last read back; the grid is not read again first.
    WritePLTextFile(SaveDialog1->FileName, PLList ? *PLList : ScalingList<double>());
}

int TEnterDataForm::SelectionTop() const {
    return PLGrid->Selection().Top;
}

int TEnterDataForm::SelectionBottom() const {
    return PLGrid->Selection().Bottom;
}

void TEnterDataForm::SelectRows(int top, int bottom) {
    PLGrid->SetSelection({0, top, 0, bottom});
}

void TEnterDataForm::SelectAll1Click(TObject*) {
    SelectRows(1, PLGrid->RowCount() - 1);
    PLGrid->SetEditorMode(false);
}

void TEnterDataForm::Delete1Click(TObject*) {
    if (PLGrid->EditorMode()) return;
    int top = SelectionTop();
    const int bottom = SelectionBottom();
    if (top < 0 || bottom < 0) return;
    if (top == 0) top = 1;
    const int rows = PLGrid->RowCount();
    int i = top, j = bottom + 1;
    for (; i < rows; ++i, ++j) {
        if (j < rows) {
            const std::string moved = PLGrid->Cell(0, j);
            if (!moved.empty())
                PLGrid->SetCell(0, i, moved);
            else if (!PLGrid->Cell(0, i).empty())
                PLGrid->SetCell(0, i, "");
        } else if (!PLGrid->Cell(0, i).empty()) {
            PLGrid->SetCell(0, i, "");
        }
    }
    UpdateStatistics();
    SelectRows(top, top);
    PLGrid->Invalidate();
}

void TEnterDataForm::Print1Click(TObject*) {
    UpdateStatistics();
    TPrinter* printer = Printer();
    printer->SetTitle("Zezozez Irezor Izuziz Statistics");
    printer->BeginDoc();
    try {
        PrintStatistics();
    } catch (...) {
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void TEnterDataForm::PrintStatistics() {
    TCanvas& canvas = Printer()->Canvas();
    int x = canvas.TextWidth("WW");
    int y = canvas.TextHeight("WW");
    const int size = canvas.Font().Size();

    canvas.Font().SetSize(12);
    canvas.TextOut(x, y, "Zezozez Irezor Izuziz Statistics");
    y += canvas.TextHeight("Zezozez Irezor Izuziz Statistics");
    canvas.Font().SetSize(10);
    canvas.TextOut(x, y, kPublisherAddress);
    y += canvas.TextHeight(kPublisherAddress);

    canvas.Font().SetSize(size);
    const int h = canvas.TextHeight("WW");
    y += h;
    const int tableTop = y;
    int widest = 0;
    for (int r = 0; r < PerfGrid->RowCount(); ++r) {
        const std::string& label = PerfGrid->Cell(0, r);
        canvas.TextOut(x, y, label);
        widest = std::max(widest, canvas.TextWidth(label));
        y += h;
    }
    x += canvas.TextWidth("www") + widest;
    y = tableTop;
    for (int r = 0; r < PerfGrid->RowCount(); ++r) {
        canvas.TextOut(x, y, PerfGrid->Cell(1, r));
        y += h;
    }
}

void TEnterDataForm::PLGridSelectCell(TObject*, int, int, bool& canSelect) {
    // Moving to a failing cell from inside a read-back needs no second read-back.
    if (readingBack_) return;
    try {
        UpdateStatistics();
    } catch (const EErrort& e) {
        MessageBox("Exception", e.Message().str(), MsgButtons::OK);
        canSelect = false;
        // The box took the focus from the bad cell's editor: open it again for the correction.
        PLGrid->SetEditorMode(true);
    } catch (const std::exception& e) {
        // Not ours (the conversion of a number followed by letters): the default error box, and
        // the user stays on the cell as well.
        Application->ShowException(e);
        canSelect = false;
    }
}

void TEnterDataForm::PLGridKeyPress(TObject*, char& key) {
    if (key == '\r') UpdateStatistics();
}
