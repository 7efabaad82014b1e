// The wait pop-up: its message, the stall timer and Cancel.
#include <gtest/gtest.h>

#include <memory>

#include "MainForm/PleaseWaitF.h"
#include "ui/testing/Render.h"
#include "ui/ui.h"

namespace {

struct PleaseWait : ::testing::Test {
    std::unique_ptr<TPleaseWaitForm> form{new TPleaseWaitForm(nullptr)};
};

} // namespace

TEST_F(PleaseWait, ShowsItsMessageWithEmptyProgress) {
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 3000);
    EXPECT_EQ(form->LabelBytes->Caption(), "");
    EXPECT_EQ(form->Label1->Caption(), "Please wait while processing data ...");

    form->RecordPanel->SetCaption("old records");
    form->LabelBytes->SetCaption("old bytes");
    form->Cancelled = true;
    form->Timer1->SetEnabled(true);
    form->ShowWithMessage("Reading the report ...");
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Label1->Caption(), "Reading the report ...");
    EXPECT_EQ(form->RecordPanel->Caption(), "");
    EXPECT_EQ(form->LabelBytes->Caption(), "");
    EXPECT_FALSE(form->Cancelled);
    EXPECT_EQ(form->LastRecordText, "Initialize");
    EXPECT_EQ(form->LastBytesText, "Initialize");
}

TEST_F(PleaseWait, StallTimerHidesAfterATickWithoutChange) {
    form->ShowWithMessage("Working");
    form->Timer1->SetEnabled(true);

    // The first tick after the message never hides, even with both texts empty.
    form->Timer1Timer(form->Timer1);
    EXPECT_TRUE(form->Visible());

    // Progress at every tick keeps it up.
    for (int records = 1; records <= 3; ++records) {
        form->RecordPanel->SetCaption(std::to_string(records * 100) + " records");
        form->Timer1Timer(form->Timer1);
        EXPECT_TRUE(form->Visible()) << records;
    }
    form->LabelBytes->SetCaption("4096 bytes");
    form->Timer1Timer(form->Timer1);
    EXPECT_TRUE(form->Visible());

    // Two ticks with the same texts: hidden at the second.
    form->Timer1Timer(form->Timer1);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->LastRecordText, "300 records");
    EXPECT_EQ(form->LastBytesText, "4096 bytes");
}

TEST_F(PleaseWait, CancelHidesAndStaysSetUntilTheNextMessage) {
    form->ShowWithMessage("Working");
    form->Timer1->SetEnabled(true);
    form->CancelButton->Click();
    EXPECT_TRUE(form->Cancelled);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Timer1->Enabled());
    form->Timer1Timer(form->Timer1);
    EXPECT_TRUE(form->Cancelled);
    form->ShowWithMessage("Again");
    EXPECT_FALSE(form->Cancelled);
}

TEST(PleaseWaitShared, TheSharedPopUpIsNeverCreated) {
    EXPECT_EQ(PleaseWaitForm, nullptr);
}

TEST_F(PleaseWait, Picture) {
    form->ShowWithMessage("Please wait while processing data ...");
    form->RecordPanel->SetCaption("1200 records");
    form->LabelBytes->SetCaption("65536 bytes");
    EXPECT_TRUE(ui::testing::RenderToPng(*form, ui::testing::PngPath(KOVA_BINARY_DIR, "PleaseWait")));
}
