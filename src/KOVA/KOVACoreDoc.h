#pragma once
// TKOVACoreDoc: the one evaluation document. It holds the closed trades' profits and losses and every
// choice the wizard pages make about them, plus the tallies of the capital analysis; it reads the
// hand-over file the suite's main program leaves and drives the eight wizard pages.
#include <cstdint>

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

    // Reads the hand-over file "Zuviridi.txt" of the suite folder into the document and deletes it
    // (a file that cannot be deleted is named in an error box, with the reason). False when there
    // is none. A file that cannot be read is kept under the first free name of
    // "Zuviridi.failed.txt", "Zuviridi.failed.1.txt", ... (never over an earlier one), so that its
    // trades are not lost, and the error passed on with a second line saying where the file was
    // kept, or why it could not be (it then stays as "Zuviridi.txt").
    bool ReadHandOverFile();

    // Shows the pages one at a time until the user cancels one or leaves the last page.
    void RunWizard();
};

// The slippage a whole point value gives by default: a tenth of it for a stock-side market, a fifth
// for any other.
inline double DefaultSlippage(double wholePointValue, const MarketIdType& market) {
    return wholePointValue * (market.IsStock == 1 ? 0.1 : 0.2);
}

// The hand-over file's name in the suite folder, and the name a file that failed to read is kept under.
inline constexpr const char* HandOverFileName = "Zuviridi.txt";
inline constexpr const char* FailedHandOverFileName = "Zuviridi.failed.txt";
