#pragma once
// The Correct For Sample Size and Parameter Count page: the correction factor the capital analysis
// divides profits by and multiplies losses with.
#include "KOVA/model/SampleCorrection.h"
#include "MainForm/WizardForm.h"

class TKOVACoreDoc;

class TCorrectSampleForm : public TWizardForm {
public:
    explicit TCorrectSampleForm(TComponent* owner);

    TKOVACoreDoc* Doc = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* SampleSizeEdit = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* NumParametersEdit = nullptr;
    TPanel* GroupBox1 = nullptr;
    TLabel* GroupBoxCaption = nullptr;
    TComboBox* CorrectionCB = nullptr;

    // Conservative, Normal, Moderate, Generous, Aggressive, None.
    double Factors[CorrectionEntryCount] = {1, 1, 1, 1, 1, 1};

    // Starts with one parameter.
    void InitPage();
    // Needs at least two values; shows their number.
    void PreparePage();
    void StorePage() {}

    void NumParametersEditChange(TObject* sender);
    void NextButtonClick(TObject* sender);

private:
    void CheckSampleSize();
    // Refuses a correction entry that takes a trade of the document out of the analysis's range.
    void CheckCorrection(int entry);
    void ComputeList(double k);
};
