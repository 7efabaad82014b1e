#pragma once
// TKOVACoreDoc: the one evaluation document. It holds the closed trades' profits and losses and every
// choice the wizard pages make about them, plus the tallies of the capital analysis; it reads the
// hand-over file the suite's main program leaves and drives the eight wizard pages.
#include <cstdint>

#include "KOVA/model/HandOver.h"
#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "factsheetdb/MarketId.h"

class TWelcomeForm;
class TImportTradesForm;
class TViewPLHistForm;
class TContractSizeForm;
class TChooseCommissionForm;
class TCorrectSampleForm;
class TChooseGoalForm;
class TShowCapitalAnalysisForm;

// The number of capital levels the capital analysis tallies.
enum { KovaTallyCount = 1001 };

class TKOVACoreDoc {
public:
    TKOVACoreDoc();
    TKOVACoreDoc(const TKOVACoreDoc&) = delete;
    TKOVACoreDoc& operator=(const TKOVACoreDoc&) = delete;
    // Releases the list and the symbol; the pages belong to the main form.
    ~TKOVACoreDoc();

    // One value per closed trade, in the units of its source (dollars, or points that the contract
    // size multiplier turns into dollars).
    ScalingList<double> PLList;
    double ProfitTarget = 0;     // dollars, the goal of the capital analysis
    int32_t TimeTarget = 0;      // trades a simulated run may take
    double Commission = 19.98;   // dollars per round turn
    double Slippage = 0;         // dollars per trade
    double CorrectionFactor = 1; // profits are divided by it, losses multiplied
    double WholePointValue = 1;  // dollars per full point: the contract size multiplier
    CString Symbol;              // the market's symbol
    MarketIdType Market;         // -1, -1, -1: no market (a number below 1 names none)

    // The wizard's pages (not owned), set by the main form.
    TWelcomeForm* WelcomeForm = nullptr;
    TImportTradesForm* ImportTradesForm = nullptr;
    TViewPLHistForm* ViewPLHistForm = nullptr;
    TContractSizeForm* ContractSizeForm = nullptr;
    TChooseCommissionForm* ChooseCommissionForm = nullptr;
    TCorrectSampleForm* CorrectSampleForm = nullptr;
    TChooseGoalForm* ChooseGoalForm = nullptr;
    TShowCapitalAnalysisForm* ShowCapitalAnalysisForm = nullptr;

    // Tallies of the capital analysis, one per capital level, and the number of runs counted in them.
    uint32_t ReachGoal[KovaTallyCount] = {};
    uint32_t PreserveCapital[KovaTallyCount] = {};
    uint32_t AvoidBankruptcy[KovaTallyCount] = {};
    uint32_t RunCount = 0;

    // Reads the hand-over file "Zuviridi.txt" of the suite folder into the document through
    // ReadHandOverFile of KOVA/model/HandOver.h (what becomes of the file, the errors), with the
    // loaded factsheet's point values; false when there is none. The document changes only when
    // the whole file was read.
    bool ReadHandOverFile();

    // Shows the pages one at a time until the user cancels one or leaves the last page.
    void RunWizard();
};
