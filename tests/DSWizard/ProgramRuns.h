#pragma once
// Whole wizard runs over the real pages as the program has them: the pages belong to the
// application's main form, and deleting it at the end of a test is the program's end.
#include <gtest/gtest.h>

#include <string>

#include "DSWizard/DataSeriesWizardMain.h"
#include "ui/testing/Responder.h"

// The pages by name, as the responder expects them.
inline const std::string P1 = "DataSeriesWizardForm1", P2 = "DataSeriesWizardForm2",
                         P15 = "DataSeriesWizardForm15", P29 = "DataSeriesWizardForm29",
                         P30 = "DataSeriesWizardForm30", P33 = "DataSeriesWizardForm33",
                         P34 = "DataSeriesWizardForm34", P35 = "DataSeriesWizardForm35",
                         P36 = "DataSeriesWizardForm36";

class ProgramRuns : public testing::Test {
protected:
    void SetUp() override {
        main = new TForm(nullptr);
        Application->SetMainForm(main);
    }
    void TearDown() override {
        delete main;
        Application->SetMainForm(nullptr);
        for (TDataSeriesWizardForm* p :
             {DataSeriesWizardForm1, DataSeriesWizardForm2, DataSeriesWizardForm15, DataSeriesWizardForm29,
              DataSeriesWizardForm30, DataSeriesWizardForm33, DataSeriesWizardForm34, DataSeriesWizardForm35,
              DataSeriesWizardForm36})
            EXPECT_EQ(p, nullptr);
    }
    ui::testing::Responder r;
    TForm* main = nullptr;
};
