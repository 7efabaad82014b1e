// The keyword search: the dialog of keywords and exchanges, the dialog of ranked hits, and the
// panel's operation that runs both.
#include "LookingForSymbolF.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FactsheetP.h"
#include "KeywordRanking.h"
#include "Util/Errors.h"
#include "Util/ScopeGuards.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/FactField.h"

namespace {

// Both dialog constructors call this before they set their size and create controls, so a change
// here alters the two windows alike.
void DialogLook(TForm& form) {
    form.SetBorderStyle(bsDialog);
    form.SetPosition(poScreenCenter);
    form.Font().SetName("MS Sans Serif");
    form.Font().SetHeight(-11);
    form.Font().SetColor(0);
}

} // namespace

// --- the keyword dialog ------------------------------------------------------------------------

TLookingForSymbolForm::TLookingForSymbolForm(TComponent* owner) : TForm(owner) {
    SetName("LookingForSymbolForm");
    SetCaption("Searching by Keyword");
    DialogLook(*this);
    SetClientSize(322, 344);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetCaption("Text in the Name:");
    Label1->SetBounds(16, 12, 290, 13);

    KeywordEdit = new TEdit(this);
    KeywordEdit->SetName("KeywordEdit");
    KeywordEdit->SetColor(0xFFFFFF);
    KeywordEdit->SetBounds(16, 28, 290, 21);

    ExchangeList = new TListBox(this);
    ExchangeList->SetName("ExchangeList");
    ExchangeList->SetColor(0xFFFFFF);
    ExchangeList->SetMultiSelect(true);
    ExchangeList->SetBounds(16, 80, 290, 200);

    ExchangesLabel = new TLabel(this);
    ExchangesLabel->SetName("ExchangesLabel");
    ExchangesLabel->SetCaption("Exchanges to look in:");
    ExchangesLabel->SetBounds(16, 62, 290, 13);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetCaption("Find");
    OKButton->SetDefault(true);
    OKButton->SetBounds(80, 300, 75, 25);
    // Find carries no modal result of its own, so a click closes the dialog only when
    // OKButtonClick sets one; Cancel closes it through its modal result alone.
    OKButton->OnClick = Bind(this, &TLookingForSymbolForm::OKButtonClick);

    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetBounds(167, 300, 75, 25);
    DoCreate();
}

bool TLookingForSymbolForm::Setup(TFactsheetPanel* panel, const std::string& searchText, bool showExchanges) {
    Panel = panel;
    ShowExchanges = showExchanges;
    KeywordEdit->SetText(searchText);
    // Market type group 0 is treated as stocks. OKButtonClick uses this flag to choose how names
    // and exchanges are read, so it must be set before the dialog is shown.
    IsStock = CDbFact::GetMarketTypeGroup(panel->List.MarketType) == 0 ? 1 : 0;

    ExchangeIndexes.Clear();
    ExchangeList->Items().Clear();
    if (showExchanges) {
        if (const ExchangeListType* exchanges = LoadedExchangeList()) {
            std::vector<int> named;
            // Exchanges without a long name get no line, so they cannot be picked singly, yet they
            // are still searched when nothing is selected.
            for (int i = 0; i < exchanges->GetCount(); ++i)
                if ((*exchanges)[i].LongName[0] != '\0') named.push_back(i);
            // By long name, byte by byte; equal names keep the list's order.
            std::stable_sort(named.begin(), named.end(), [exchanges](int a, int b) {
                return std::strcmp((*exchanges)[a].LongName, (*exchanges)[b].LongName) < 0;
            });
            // The two lists are filled in step, so line n of the box stands for exchange
            // ExchangeIndexes[n]. Long names "B", "" and "A" at indexes 0, 1 and 2 give the lines
            // "A", "B" and the indexes 2, 0.
            for (int i : named) {
                ExchangeIndexes.Add(i);
                ExchangeList->Items().Add((*exchanges)[i].LongName);
            }
        }
    }

    ExchangesLabel->SetVisible(showExchanges);
    ExchangeList->SetVisible(showExchanges);
    // The buttons move up under the lowest visible control. With the bounds from the constructor
    // their top is 80 + 200 + 20 = 300 with the exchange list and 28 + 21 + 20 = 69 without it.
    const TControl* above = showExchanges ? static_cast<TControl*>(ExchangeList) : KeywordEdit;
    const int buttonTop = above->Top() + above->Height() + 20;
    OKButton->SetTop(buttonTop);
    CancelButton->SetTop(buttonTop);
    SetHeight(OKButton->Top() + OKButton->Height() + 40);

    // FoundMarkets may still hold hits after a cancelled search, so the modal result has to be
    // tested as well as the count.
    return ShowModal() == mrOk && FoundMarkets.GetCount() > 0;
}

void TLookingForSymbolForm::OKButtonClick(TObject*) {
    const ScalingList<CString> keywords = SplitKeywords(KeywordEdit->Text());
    if (keywords.GetCount() == 0) RaiseError("Please enter keywords.");

    TWaitCursor wait;
    FoundMarkets.Clear();
    ScalingList<int32_t> counts;
    const ExchangeListType* exchanges = LoadedExchangeList();
    // Without a loaded exchange list the count is 0, every row fails the range test below, and the
    // search ends with the "no markets" message.
    const int exchangeCount = exchanges ? exchanges->GetCount() : 0;
    // The exchanges selected in the list; none selected means every exchange of the list.
    std::vector<char> chosen(static_cast<size_t>(exchangeCount), ExchangeList->SelCount() == 0 ? 1 : 0);
    // A hidden exchange list has no lines and no selection, so chosen keeps its initial 1 for
    // every exchange.
    for (int line = 0; line < ExchangeList->Items().Count(); ++line)
        if (ExchangeList->Selected(line) && line < ExchangeIndexes.GetCount())
            chosen[static_cast<size_t>(ExchangeIndexes[line])] = 1;

    CDbFact& db = *DbFact;
    const FactSheetListClass& rows = Panel->List;
    // Only the rows the panel currently shows are searched, last to first; the order of the hits
    // is settled later by RankKeywordHits.
    for (int k = rows.ShownCount() - 1; k >= 0; --k) {
        const long number = rows.Shown(k)->Id.number;
        int exchange = -1;
        CString name;
        if (IsStock) {
            StockFactRecord record{};
            // A stock whose record cannot be read is skipped. Otherwise the one record read here
            // supplies both the exchange text and the name.
            if (!db.AccessStockRecord(static_cast<int>(number), record.data(), false, false)) continue;
            CString exchangeText;
            db.AccessStockRecordField(static_cast<int>(number), record, fact::Exchange, exchangeText, false);
            db.AccessStockRecordField(static_cast<int>(number), record, fact::Name, name, false);
            exchange = exchanges ? exchanges->FindByName(exchangeText.c_str()) : -1;
        } else {
            const MarketIdType id(static_cast<int>(number), 0, 0);
            exchange = db.GetExchangeListIndex(id);
            name = db.GetName(id);
        }
        // The range tests must come before chosen is indexed, because exchange stays -1 for a
        // stock when no exchange list is loaded.
        if (exchange < 0 || exchange >= exchangeCount || !chosen[static_cast<size_t>(exchange)]) continue;
        const int32_t count = CountKeywords(name.c_str(), keywords);
        if (count == 0) continue;
        // FoundMarkets and counts grow together, so entry n of one belongs to entry n of the other
        // when they are ranked.
        FoundMarkets.Add(number);
        counts.Add(count);
    }
    // The wait cursor ends here, before the message or the choice dialog waits for the user.
    wait.Release();

    if (FoundMarkets.GetCount() == 0) {
        MessageBox("Warning!", "There are no markets containing your selection.", MsgButtons::OK,
                   MsgIcon::None);
        return;
    }
    RankKeywordHits(FoundMarkets, counts);

    auto choice = std::make_unique<TLookingForSymbol2Form>(this);
    choice->KeywordForm = this;
    // Lines are added in ranked order, so line n of the choice list is FoundMarkets[n]; the
    // picking below relies on this.
    for (long number : FoundMarkets)
        choice->List->Items().Add(db.GetName(MarketIdType(static_cast<int>(number), IsStock, 0)).str());
    // A single hit is preselected. OK starts disabled and is otherwise enabled in ListClick, so it
    // is enabled here by hand.
    if (FoundMarkets.GetCount() == 1) {
        choice->List->SetSelected(0, true);
        choice->OKButton->SetEnabled(true);
    }
    const int result = choice->ShowModal();
    // No modal result is set, so the keyword dialog stays open with its entries; the next Find
    // with keywords clears the old hits.
    if (result == mrNo) return; // "Restart Search": back to the keywords
    // Leaving the choice dialog in any way other than OK or "Restart Search" also cancels the
    // keyword dialog.
    if (result != mrYes) {
        SetModalResult(mrCancel);
        return;
    }
    ScalingList<long> picked;
    for (int line = 0; line < FoundMarkets.GetCount(); ++line)
        if (choice->List->Selected(line)) picked.Add(FoundMarkets[line]);
    FoundMarkets.SwapStorage(picked);
    if (FoundMarkets.GetCount() > 0) SetModalResult(mrOk);
}

// --- the choice dialog -------------------------------------------------------------------------

TLookingForSymbol2Form::TLookingForSymbol2Form(TComponent* owner) : TForm(owner) {
    SetName("LookingForSymbol2Form");
    SetCaption("Choose from Matching Markets");
    DialogLook(*this);
    SetClientSize(306, 353);

    List = new TListBox(this);
    List->SetName("List");
    List->SetMultiSelect(true);
    List->SetColor(0xFFFFFF);
    List->SetBounds(8, 8, 290, 300);
    List->OnClick = Bind(this, &TLookingForSymbol2Form::ListClick);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetCaption("OK");
    OKButton->SetDefault(true);
    OKButton->SetEnabled(false);
    OKButton->SetBounds(8, 320, 75, 25);
    OKButton->OnClick = Bind(this, &TLookingForSymbol2Form::OKButtonClick);

    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetBounds(91, 320, 75, 25);

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetCaption("Restart Search");
    Button1->SetModalResult(mrNo);
    Button1->SetBounds(198, 320, 100, 25);
    DoCreate();
}

void TLookingForSymbol2Form::OKButtonClick(TObject*) {
    // mrYes sets a confirmed choice apart from mrNo (restart) and mrCancel, which the keyword
    // dialog's OKButtonClick handles differently.
    SetModalResult(mrYes);
}

void TLookingForSymbol2Form::ListClick(TObject*) {
    OKButton->SetEnabled(List->SelCount() > 0);
}

// --- the panel's keyword search ----------------------------------------------------------------

void TFactsheetPanel::AdvancedSearchButtonClick(TObject*) {
    // The sign is dropped so that sort columns 4 and -4 are treated alike.
    const int sortColumn = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    if (sortColumn == 4) {
        // A name filter may hide rows; the keywords look at all of them.
        List.FindNameSubstring("");
        DrawGrid->Invalidate();
        // The grid keeps at least one row below the title row: 0 shown markets give 2 rows, 50
        // give 51.
        DrawGrid->SetRowCount(std::max(List.ShownCount(), 1) + 1);
    }
    auto dialog = std::make_unique<TLookingForSymbolForm>(this);
    // A cancelled search returns before the footnotes and selections are touched, but a name
    // filter removed above stays removed.
    if (!dialog->Setup(this, SearchArea.LocatorText(), !SkipExchangeChoice)) return;

    if (FootnoteMemo) FootnoteMemo->Lines().Clear();
    DrawGrid->ClearSelections(true, false, false);
    const ScalingList<long>& picked = dialog->FoundMarkets;
    int firstRow = -1; // the row of the earliest-ranked picked market among the rows
    // Picks are handled from lowest rank to highest, so the last assignment to firstRow comes from
    // the best-ranked one. If the best is at k = 9 and the second at k = 4, firstRow is first set
    // for 4, then for 9.
    for (int p = picked.GetCount() - 1; p >= 0; --p) {
        for (int k = List.ShownCount() - 1; k >= 0; --k) {
            FactSheetEntry* e = List.Shown(k);
            if (e->Id.number != picked[p]) continue;
            // Shown rows count from 0 below the grid's fixed rows, hence the offset.
            DrawGrid->SetRowSelected(DrawGrid->FixedRows() + k, true);
            SetRowChecked(e, true, false);
            firstRow = DrawGrid->FixedRows() + k;
            break;
        }
    }
    if (firstRow >= 0) CenterOnRow(firstRow);
    WriteSelectedCountText();
    DrawGrid->Invalidate();
    DrawGridSelectCell(DrawGrid);
}
