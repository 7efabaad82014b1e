// The holidays, events and exchanges form.
#include "ExchangeListF.h"

#include <cstdio>

#include "GridPrinter.h"
#include "TextFileLines.h"
#include "Util/CString.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "factsheetdb/ExchangeList.h"

TExchangeListForm* ExchangeListForm = nullptr;

namespace {
const char* const kCrLf = "\r\n";

TStringGrid* MakeListGrid(TTabSheet* page, const char* name, int rowHeight, const char* const (&titles)[3]) {
    auto* grid = new TStringGrid(page);
    grid->SetName(name);
    grid->SetAlign(alClient);
    grid->SetColCount(3);
    grid->SetRowCount(5);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(rowHeight);
    grid->SetColor(clWhite);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                     goRowSelect | goThumbTracking);
    grid->SetShowHint(true);
    for (int c = 0; c < 3; ++c)
        grid->SetCell(c, 0, titles[c]);
    return grid;
}
} // namespace

TExchangeListForm::TExchangeListForm(TComponent* owner) : TForm(owner) {
    SetName("ExchangeListForm");
    SetCaption("Holidays, Events, and Exchanges");
    SetHelpContext(11000);
    SetClientSize(528, 364);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    SetKeyPreview(true);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    PageControl1->Font().SetName("MS Sans Serif");
    PageControl1->Font().SetHeight(-12);
    EventTabSheet = new TTabSheet(PageControl1);
    EventTabSheet->SetName("EventTabSheet");
    EventTabSheet->SetCaption("Event Calendar");
    ExchangeTabSheet = new TTabSheet(PageControl1);
    ExchangeTabSheet->SetName("ExchangeTabSheet");
    ExchangeTabSheet->SetCaption("Exchange List");

    static const char* const kEventTitles[3] = {"Date", "Event", "Countries"};
    static const char* const kExchangeTitles[3] = {"Symbol", "Name", "Currency"};
    HolidayGrid = MakeListGrid(EventTabSheet, "HolidayGrid", 25, kEventTitles);
    HolidayGrid->OnKeyDown = Bind(this, &TExchangeListForm::HolidayGridKeyDown);
    HolidayGrid->OnGridHint = Bind(this, &TExchangeListForm::HolidayGridGridHint);
    ExchangeGrid = MakeListGrid(ExchangeTabSheet, "ExchangeGrid", 22, kExchangeTitles);
    ExchangeGrid->OnKeyDown = Bind(this, &TExchangeListForm::ExchangeGridKeyDown);
    ExchangeGrid->OnGridHint = Bind(this, &TExchangeListForm::ExchangeGridGridHint);
    PageControl1->SetActivePage(ExchangeTabSheet);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    Print1 = PopupMenu1->Items().Add("Print", Bind(this, &TExchangeListForm::Print1Click));
    Print1->SetName("Print1");
    Copy1 = PopupMenu1->Items().Add("Copy", Bind(this, &TExchangeListForm::Copy1Click));
    Copy1->SetName("Copy1");
    SetPopupMenu(PopupMenu1);
    HolidayGrid->SetPopupMenu(PopupMenu1);
    ExchangeGrid->SetPopupMenu(PopupMenu1);

    OnCreate = Bind(this, &TExchangeListForm::FormCreate);
    OnKeyDown = Bind(this, &TExchangeListForm::FormKeyDown);
    OnResize = Bind(this, &TExchangeListForm::FormResize);
    ExchangeListForm = this;
    DoCreate();
}

TExchangeListForm::~TExchangeListForm() {
    if (ExchangeListForm == this) ExchangeListForm = nullptr;
}

void TExchangeListForm::FormCreate(TObject* sender) {
    FormResize(sender);
}

void TExchangeListForm::FormResize(TObject*) {
    TCanvas& canvas = ExchangeGrid->Canvas();
    const int h = canvas.TextHeight("WWW") + 3;
    HolidayGrid->SetDefaultRowHeight(h);
    ExchangeGrid->SetDefaultRowHeight(h);
    const int a = ExchangeGrid->ClientWidth() - ExchangeGrid->ColWidth(0);
    HolidayGrid->SetColWidth(1, a / 2);
    HolidayGrid->SetColWidth(2, a / 2);
    const int w = canvas.TextWidth(" USD ");
    ExchangeGrid->SetColWidth(1, a - w);
    ExchangeGrid->SetColWidth(2, w);
    SetActiveControl(PageControl1->ActivePage() == EventTabSheet ? HolidayGrid : ExchangeGrid);
}

void TExchangeListForm::Print1Click(TObject*) {
    TStringGrid* grid = nullptr;
    std::string title;
    if (PageControl1->ActivePage() == EventTabSheet) {
        grid = HolidayGrid;
        title = "Event List";
    } else if (PageControl1->ActivePage() == ExchangeTabSheet) {
        grid = ExchangeGrid;
        title = "Exchange List";
    } else {
        RaiseAssertion(__FILE__, __LINE__, "unknown tabsheet chosen");
    }
    TGridPrinter<TStringGrid> printer(grid);
    printer.JobTitle = title;
    printer.LandscapeFlag = 0;
    printer.FirstPage = -1;
    printer.LastPage = -1;
    printer.PrintFontSize = 11;
    printer.Print();
}

std::string TExchangeListForm::EventListText(const std::string& eventsPath) {
    std::string text = std::string("Holiday/Event List") + kCrLf;
    FILE* f = std::fopen(eventsPath.c_str(), "rb");
    if (!f) return text;
    TSelfClosingFile file(f);
    // A damaged line refuses the calendar: the clipboard keeps what it held.
    factsheet_browser::ForEachTextLine(f, eventsPath, [&](CString& line) {
        TrimTrailingWhiteSpace(line);
        if (line.IsEmpty()) return;
        text += line.str();
        text += kCrLf;
    });
    return text;
}

std::string TExchangeListForm::ExchangeFileText(const ExchangeListType& list) {
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        const ExchangeListElement& e = list[i];
        if (e.LongName[0] == '\0') continue;
        text += std::string(e.Name, strnlen(e.Name, sizeof e.Name)) + "," +
                std::string(e.LongName, strnlen(e.LongName, sizeof e.LongName)) + "," +
                std::string(e.Currency, strnlen(e.Currency, sizeof e.Currency)) + kCrLf;
    }
    return text;
}

void TExchangeListForm::Copy1Click(TObject*) {
    std::string text = std::string("Alert Calendar") + kCrLf;
    const std::string archives = GetTarnwickDirectory().str() + "archives/";
    if (PageControl1->ActivePage() == EventTabSheet) {
        text = EventListText(archives + "events.adm");
    } else if (PageControl1->ActivePage() == ExchangeTabSheet) {
        text = std::string("Exchange Coverage") + kCrLf;
        // Without a loaded exchange list there is nothing to write: the file keeps what it holds.
        if (const ExchangeListType* list = LoadedExchangeList()) {
            const std::string lines = ExchangeFileText(*list);
            const std::string path = archives + "exchanges.adm";
            // Written whole under a temporary name and renamed, so a failed write leaves the old
            // file as it was (and the clipboard unchanged).
            ReplaceWholeFile(path.c_str(), lines,
                             CString(("unable to open file " + path + " for writing").c_str()));
            text += lines;
        }
    }
    Clipboard::SetText(text);
}

void TExchangeListForm::HolidayGridGridHint(TObject*, int row, int, std::string& hint) {
    hint = HolidayGrid->Cell(1, row);
}

void TExchangeListForm::ExchangeGridGridHint(TObject*, int row, int, std::string& hint) {
    hint = ExchangeGrid->Cell(1, row);
}

void TExchangeListForm::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == vk::Escape) Close();
}

void TExchangeListForm::HolidayGridKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
}

void TExchangeListForm::ExchangeGridKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
}
