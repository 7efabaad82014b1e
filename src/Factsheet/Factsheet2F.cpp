// The market factsheet dialog.
#include "Factsheet2F.h"

#include <unordered_set>

#include "FactsheetP.h"
#include "MarketKinds.h"
#include "MarketTypeSwitch.h"
#include "Util/Settings.h"

// Builds the modal factsheet dialog, runs it and collects what the user picked. Both public
// Execute variants go through one private Execute, which makes the panel on first use, sets it up,
// blocks in ShowModal and then reads the panel's state back. The outcome travels through
// Cancelled: Execute presets it to true, and OKButtonClick clears it once at least one market is
// ticked. The ticks live in the panel, partly on its rows and partly in CheckedMarkets, so the OK
// check, the wizard and the final collection have to consult both. The panel calls back into the
// dialog through the host methods.
TFactsheet2Form* Factsheet2Form = nullptr;

namespace {

// Holding the runner in a function-local static means it is constructed on the first call, so it
// can be installed during program start whatever the order of static initialisation. The reference
// lets SetFactsheetWizardRunner assign to the same object that WizardButtonClick calls.
FactsheetWizardRunner& WizardRunner() {
    static FactsheetWizardRunner runner;
    return runner;
}

} // namespace

// Drawn, not loaded: the suite's bitmaps are not here.
void AddCheckImages(TImageList& list) {
    // The order of the Add calls fixes each picture's index, so the loop must keep running 0, 1,
    // 2. Image 2 differs from image 0 only in its grey fill and outline; only image 1 gets the
    // tick strokes.
    for (int image = 0; image < 3; ++image) {
        TBitmap b(14, 14);
        TCanvas& c = b.Canvas();
        c.Brush().Color = image == 2 ? 0xE0E0E0 : 0xFFFFFF;
        c.FillRect({0, 0, 14, 14});
        c.Pen().Color = image == 2 ? 0x909090 : 0x404040;
        c.Pen().Width = 1;
        // With a clear brush, Rectangle draws just the outline and leaves the fill painted above
        // intact.
        c.Brush().Style = TBrushStyle::bsClear;
        c.Rectangle(0, 0, 14, 14);
        if (image == 1) {
            c.Pen().Color = 0x008000;
            c.Pen().Width = 2;
            c.MoveTo(3, 7);
            c.LineTo(6, 10);
            c.LineTo(11, 3);
        }
        list.Add(b);
    }
}

TFactsheet2Form::TFactsheet2Form(TComponent* owner) : TForm(owner) {
    SetName("Factsheet2Form");
    SetCaption("Market Fact Sheet");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 900, 702);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    Font().SetColor(0);

    MainMenu1 = new TMainMenu(this);
    File1 = MainMenu1->Items().Add("File");
    Save1 = File1->Add("Save Table Results To File");
    ResetColumns1 = MainMenu1->Items().Add("Columns");
    Reset1 = ResetColumns1->Add("Reset");
    Save1->OnClick = Bind(this, &TFactsheet2Form::Save1Click);
    Reset1->OnClick = Bind(this, &TFactsheet2Form::Reset1Click);
    SetMenu(MainMenu1);

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(37);
    Panel2->SetBevelOuter(bvNone);

    OKButton = new TButton(Panel2);
    OKButton->SetName("OKButton");
    OKButton->SetCaption("OK");
    OKButton->SetBounds(650, 6, 116, 25);
    OKButton->Font().SetName("Verdana");
    // Stays hidden until Execute shows it for selection mode.
    OKButton->SetVisible(false);
    OKButton->OnClick = Bind(this, &TFactsheet2Form::OKButtonClick);

    CancelButton = new TButton(Panel2);
    CancelButton->SetName("CancelButton");
    CancelButton->SetCaption("Close");
    CancelButton->SetBounds(774, 6, 113, 25);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
    CancelButton->SetHelpContext(253);
    CancelButton->Font().SetName("Verdana");
    CancelButton->OnClick = Bind(this, &TFactsheet2Form::CancelButtonClick);

    AdvancedSearchButton = new TButton(Panel2);
    AdvancedSearchButton->SetName("AdvancedSearchButton");
    AdvancedSearchButton->SetCaption("Keyword Search");
    AdvancedSearchButton->SetBounds(400, 6, 110, 25);
    AdvancedSearchButton->SetVisible(false);
    AdvancedSearchButton->OnClick = Bind(this, &TFactsheet2Form::AdvancedSearchButtonClick);

    WizardButton = new TButton(Panel2);
    WizardButton->SetName("WizardButton");
    WizardButton->SetCaption("Data Series Wizard");
    WizardButton->SetBounds(520, 6, 120, 25);
    WizardButton->Font().SetColor(0x800000);
    WizardButton->SetVisible(false);
    WizardButton->OnClick = Bind(this, &TFactsheet2Form::WizardButtonClick);

    Button1 = new TButton(Panel2);
    Button1->SetName("Button1");
    Button1->SetCaption("Exchange Coverage");
    Button1->SetBounds(8, 6, 130, 25);
    Button1->Font().SetName("Verdana");
    Button1->Font().SetColor(0x800000);
    Button1->OnClick = Bind(this, &TFactsheet2Form::Button1Click);

    ResultsPanel = new TPanel(Panel2);
    ResultsPanel->SetName("ResultsPanel");
    // Spans 146 to 642, which leaves 8 pixels before OKButton at 650; FormResize keeps that same
    // gap.
    ResultsPanel->SetBounds(146, 6, 496, 25);
    ResultsPanel->SetBevelOuter(bvNone);
    ResultsPanel->Font().SetName("Verdana");
    ResultsPanel->Font().SetBold(true);

    FootnoteMemo = new TMemo(this);
    FootnoteMemo->SetName("FootnoteMemo");
    FootnoteMemo->SetAlign(alBottom);
    FootnoteMemo->SetHeight(69);
    FootnoteMemo->SetColor(0xFFFFFF);
    FootnoteMemo->SetReadOnly(true);
    FootnoteMemo->SetScrollBars(ssVertical);
    FootnoteMemo->SetHelpContext(44000);
    FootnoteMemo->SetHint("Footnotes for the selected market are displayed here.");

    Splitter1 = new TSplitter(this);
    Splitter1->SetName("Splitter1");
    Splitter1->SetAlign(alBottom);
    Splitter1->SetHeight(3);

    OpenDialog1 = new TOpenDialog(this);
    tCheckedUnCheckedIL = new TImageList(this, 14, 14);
    AddCheckImages(*tCheckedUnCheckedIL);

    DataLoadTimer = new TTimer(this);
    // Starts disabled; FormShow enables it at each showing and its handler disables it again, so
    // it fires once, about three seconds after the dialog appears.
    DataLoadTimer->SetEnabled(false);
    DataLoadTimer->SetInterval(3000);
    DataLoadTimer->OnTimer = Bind(this, &TFactsheet2Form::DataLoadTimerTimer);

    OnResize = Bind(this, &TFactsheet2Form::FormResize);
    OnClose = Bind(this, &TFactsheet2Form::FormClose);
    OnKeyPress = Bind(this, &TFactsheet2Form::FormKeyPress);
    OnShow = Bind(this, &TFactsheet2Form::FormShow);
    // Set ahead of DoCreate, so anything that runs from there already finds this dialog through
    // the global.
    Factsheet2Form = this;
    DoCreate();
}

// The panel goes first, while the memo, the image list and the host methods it was given still
// exist; the base destructor would free owned components only after this class's part is gone.
// Deleting a null Panel is harmless when the dialog was never executed. The global is cleared only
// if it still points here, so destroying an older dialog leaves a newer one registered.
TFactsheet2Form::~TFactsheet2Form() {
    delete Panel;
    Panel = nullptr;
    if (Factsheet2Form == this) Factsheet2Form = nullptr;
}

// The panel is made once and kept for later showings, but Init runs on every call. The host is set
// before Init, so the panel can already reach the dialog from there.
void TFactsheet2Form::CreatePanel() {
    if (!Panel) {
        Panel = new TFactsheetPanel(this);
        Panel->SetName("FactsheetPanel");
        Panel->SetHost(this);
        Panel->SetAlign(alClient);
    }
    Panel->Init(true, true, true);
}

int TFactsheet2Form::PanelHostWidth() const {
    return Width();
}

void TFactsheet2Form::ShowPanelResults(const std::string& text) {
    if (ResultsPanel) ResultsPanel->SetCaption(text);
}

void TFactsheet2Form::FocusPanelControl(TWinControl* control) {
    SetActiveControl(control);
}

// The panel may ask for this during set-up, before ShowModal; a dialog not yet visible is left
// alone.
void TFactsheet2Form::BringPanelHostToTop() {
    if (Visible()) BringToFront();
}

// The button belongs to the panel and can be freed before the dialog. FreeNotification makes its
// destruction reach Notification below, which resets the pointer instead of leaving it dangling.
void TFactsheet2Form::PanelClearButtonMade(TSpeedButton* button) {
    LocatorClearButton = button;
    if (button) button->FreeNotification(this);
}

void TFactsheet2Form::Notification(TComponent* component, TOperation operation) {
    TForm::Notification(component, operation);
    if (operation == opRemove && component == LocatorClearButton) LocatorClearButton = nullptr;
}

int TFactsheet2Form::ExecuteOneTime(bool selectMode, CDbFact::TMarketType marketType, bool checkAll,
                                    bool searchFlag, ScalingList<long>* preselected, bool columnVariant) {
    return Execute(false, selectMode, marketType, checkAll, searchFlag, preselected, columnVariant);
}

// Takes no columnVariant: a reused set-up is run with false.
int TFactsheet2Form::ExecuteReusePrevSettings(bool selectMode, CDbFact::TMarketType marketType, bool checkAll,
                                              bool searchFlag, ScalingList<long>* preselected) {
    return Execute(true, selectMode, marketType, checkAll, searchFlag, preselected, false);
}

int TFactsheet2Form::Execute(bool reuse, bool selectMode, CDbFact::TMarketType marketType, bool checkAll,
                             bool searchFlag, ScalingList<long>* preselected, bool columnVariant) {
    CreatePanel();
    SelectMode = selectMode;
    Cancelled = false;
    CancelButton->SetCaption(selectMode ? "Cancel Selection" : "Close");
    OKButton->SetVisible(selectMode);
    SetCaption(selectMode ? "Select the Market(s) to include" : "Market Spec Factsheet");
    FootnoteMemo->SetText(factsheet_browser::FootnoteHelpText(!reuse).str());
    // Cancel is the presumed outcome. Escape, the Cancel button and the window's close box need no
    // code of their own to give result 2.
    Cancelled = true;
    // The set-up lends the panel the dialog's own image list, memo and file dialog. browseMode is
    // the exact opposite of selectMode.
    const FactsheetPanelSetup setup{.selectMode = selectMode,
                                    .browseMode = !selectMode,
                                    .marketType = marketType,
                                    .checkAll = checkAll,
                                    .searchFlag = searchFlag,
                                    .preselected = preselected,
                                    .columnVariant = columnVariant,
                                    .checkImages = tCheckedUnCheckedIL,
                                    .footnoteMemo = FootnoteMemo,
                                    .openDialog = OpenDialog1};
    if (reuse)
        Panel->Setup_ReusePrevSettings(setup);
    else
        Panel->SetupOneTime(setup);
    ShowModal();
    Panel->WriteOutColumnSettings();
    Panel->RestoreIncludeInactive();
    // Runs after a cancel as well: edits to market specs are kept either way, as the notice in
    // CancelButtonClick tells the user.
    if (DbFact) DbFact->SaveCommodityFacts();
    // Read back from the list because the user or the wizard may have changed the market type
    // since the call. Both fields must be set before TakeChosenMarkets, which filters the kept
    // ticks by IsStock. Group 0 means stocks.
    MarketType = Panel->List.MarketType;
    IsStock = CDbFact::GetMarketTypeGroup(MarketType) == 0 ? 1 : 0;
    // Every showing answers afresh: a second showing does not keep the markets of the first.
    ChosenMarkets.Clear();
    if (!Cancelled && selectMode) TakeChosenMarkets();
    return Cancelled ? 2 : 1;
}

// Needs IsStock current and ChosenMarkets empty. Example: with kept ticks 30, 12, 7 on this side
// and shown rows 5 and 12 ticked, the first pass adds 30 and 7, skipping 12 because a row shows
// it, and the second adds 5 and 12. The result is 30, 7, 5, 12, so it is not sorted and callers
// can't binary search it.
void TFactsheet2Form::TakeChosenMarkets() {
    std::unordered_set<long> ticked;
    for (int i = 0; i < Panel->List.ShownCount(); ++i)
        if (Panel->List.Shown(i)->Checked) ticked.insert(Panel->List.Shown(i)->Id.number);
    // Both showings take the ticks kept from earlier searches that the rows do not show (the count
    // counted them): a pick made before a keyword search is not dropped at OK. They come first, in
    // the order the panel keeps them (the order of the ticks), and the ticked rows after them in
    // row order, so that the last market, the one a caller that wants a single market takes, is one
    // the user sees ticked whenever a row shows a tick; the kept ticks were all made on earlier rows.
    std::unordered_set<long> kept;
    // ChosenMarkets holds bare numbers under a single IsStock flag, so a kept tick of the other
    // side would be read as a different market. The insert into kept drops repeated numbers.
    for (const BaseMarketIdType& m : Panel->CheckedMarkets)
        if (m.IsStock == IsStock && !ticked.count(m.number) && kept.insert(m.number).second)
            ChosenMarkets.Add(m.number);
    for (int i = 0; i < Panel->List.ShownCount(); ++i)
        if (Panel->List.Shown(i)->Checked) ChosenMarkets.Add(Panel->List.Shown(i)->Id.number);
}

// Also called by WizardButtonClick, so both ways of accepting pass the same check. With nothing
// ticked it returns without a modal result, and the dialog stays open with Cancelled still true.
void TFactsheet2Form::OKButtonClick(TObject*) {
    if (Panel) Panel->WriteOutColumnSettings();
    // A tick kept from an earlier search counts as the results panel counts it.
    if (!Panel || CountTicked(Panel->List, Panel->CheckedMarkets) == 0) {
        // A stay-on-top form could cover the message box, so the style is normal while the message
        // shows.
        SetFormStyle(TFormStyle::fsNormal);
        MessageBox("Notice", "No markets have been checked.\nPlease check the markets you wish to include.",
                   MsgButtons::OK, MsgIcon::Information);
        SetFormStyle(TFormStyle::fsStayOnTop);
        return;
    }
    Cancelled = false;
    SetModalResult(mrOk);
}

void TFactsheet2Form::AdvancedSearchButtonClick(TObject*) {
    if (Panel) Panel->AdvancedSearchButtonClick(this);
}

void SetFactsheetWizardRunner(FactsheetWizardRunner runner) {
    WizardRunner() = std::move(runner);
}

// A cancelled wizard returns before anything is changed. Otherwise the order matters: rows of the
// chosen type first, then the missing rows, then the ticks, since ticks can only be set on rows
// that exist.
void TFactsheet2Form::WizardButtonClick(TObject*) {
    if (!Panel || !WizardRunner()) return;
    FactsheetWizardChoice choice;
    if (!WizardRunner()(choice)) return;
    MarketType = CDbFact::TMarketType(choice.MarketType);
    IsStock = choice.IsStock;
    // The rows of the wizard's market type are built now, so the ticks below land on them and not
    // on the rows of the type shown before.
    ShowMarketTypeRowsAtOnce(*Panel, choice.MarketType);
    const ScalingList<long>& chosen = choice.ResultList;
    // The wizard offers markets that this type's rows leave out; its choice is taken whole.
    AddMissingRows(*Panel, chosen, IsStock);
    ScalingList<BaseMarketIdType>& kept = Panel->CheckedMarkets;
    for (int i = 0; i < Panel->List.ShownCount(); ++i) {
        FactSheetEntry* e = Panel->List.Shown(i);
        // BinarySearch relies on ResultList being ascending. Its index is tested for range and
        // value, so it need not signal a miss in a particular way: with 4, 9, 15 chosen, row 9 is
        // ticked, while row 10 matches no entry and gets 0.
        const int at = BinarySearch(true, chosen, long(e->Id.number));
        e->Checked = at >= 0 && at < chosen.GetCount() && chosen[at] == e->Id.number ? 1 : 0;
        // The ticks kept across searches follow the rows.
        int found = -1;
        // Compares number and side, so a stock and a commodity that share a number are kept apart.
        // found stays -1 when there is no kept tick.
        for (int k = kept.GetCount() - 1; k >= 0 && found < 0; --k)
            if (kept[k] == e->Id) found = k;
        // A row that lost its tick leaves the kept list, and a newly ticked one joins it once.
        // Without this, CountTicked and TakeChosenMarkets would still see the old ticks.
        if (found >= 0 && !e->Checked) kept.Delete(found);
        if (found < 0 && e->Checked) kept.Add(e->Id);
    }
    // Checked was written directly on the rows, so the grid has to be told to repaint.
    Panel->DrawGrid->Invalidate();
    if (SelectMode) OKButtonClick(this);
}

void TFactsheet2Form::Save1Click(TObject*) {
    if (Panel) Panel->SaveGrid1Click(this);
}

void TFactsheet2Form::Reset1Click(TObject*) {
    if (Panel) Panel->ResetCl1Click(this);
}

// The notice only informs; the dialog closes with mrCancel whatever happens, and the edits stay.
void TFactsheet2Form::CancelButtonClick(TObject*) {
    if (Panel && SelectMode && Panel->EditCount > 0)
        MessageBox("Notice", "The Spec change(s) you've made will not be cancelled.\n\nPress OK to continue",
                   MsgButtons::OK, MsgIcon::Information);
    SetModalResult(mrCancel);
}

void TFactsheet2Form::Button1Click(TObject*) {}

void TFactsheet2Form::FormResize(TObject*) {
    // Keeps a tall memo from crowding out the panel: at a form height of 130, a 69 pixel memo
    // exceeds 65 and shrinks to 23.
    if (FootnoteMemo && FootnoteMemo->Height() > Height() / 2) FootnoteMemo->SetHeight(23);
    if (CancelButton && OKButton) {
        // Placed from right to left, each position depending on the one before. At a client width
        // of 900, Cancel goes to 900 - 10 - 113 = 777, OK to 777 - 8 - 116 = 653, and the results
        // panel gets 653 - 8 - 146 = 499. The floor of 50 stops a narrow window from producing a
        // negative width.
        CancelButton->SetLeft(ClientWidth() - 10 - CancelButton->Width());
        OKButton->SetLeft(CancelButton->Left() - 8 - OKButton->Width());
        ResultsPanel->SetWidth(std::max(50, OKButton->Left() - 8 - ResultsPanel->Left()));
    }
}

void TFactsheet2Form::FormClose(TObject*, TCloseAction&) {
    if (Panel) Panel->WriteOutColumnSettings();
}

void TFactsheet2Form::FormKeyPress(TObject*, char& Key) {
    // 27 is Escape. Cancelled is left as Execute preset it, so the caller gets 2.
    if (Key == 27) SetModalResult(mrCancel);
}

void TFactsheet2Form::FormShow(TObject*) {
    DataLoadTimer->SetEnabled(true);
    BringToFront();
}

void TFactsheet2Form::DataLoadTimerTimer(TObject*) {
    DataLoadTimer->SetEnabled(false);
}
