// The application shell's lock-file watch.
#include "MainForm/MainFormCore.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TempSuite.h"

namespace {

TEST(MainFormCore, LockFileWatchFiresOnEachChange) {
    TempSuite suite;
    TMainFormCoreForm core(nullptr);
    EXPECT_EQ(MainFormCore, &core);
    EXPECT_FALSE(core.CheckIfUpdatingTimer->Enabled());
    EXPECT_EQ(core.CheckIfUpdatingTimer->Interval(), 2000);

    int started = 0, finished = 0;
    core.OnUpdatingStarted = [&](TObject*) { ++started; };
    core.OnUpdatingFinished = [&](TObject*) {
        ++finished;
        throw std::runtime_error("hook failed");
    };
    TMainFormCoreForm::RememberedLockState = false;

    core.CheckIfUpdatingTimerTimer(nullptr); // no settings yet: nothing happens
    suite.StartSettings();
    core.CheckIfUpdatingTimerTimer(nullptr); // no lock file, as remembered
    EXPECT_EQ(started + finished, 0);

    suite.WriteFile("archives/Distributing.lok", "");
    core.CheckIfUpdatingTimerTimer(nullptr);
    core.CheckIfUpdatingTimerTimer(nullptr);
    EXPECT_EQ(started, 1) << "only a change fires";
    EXPECT_TRUE(core.CheckIfUpdatingTimer->Enabled());

    suite.RemoveFile("archives/Distributing.lok");
    EXPECT_NO_THROW(core.CheckIfUpdatingTimerTimer(nullptr));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(core.CheckIfUpdatingTimer->Enabled()) << "the watch goes on after a failing hook";
    core.CheckIfUpdatingTimer->SetEnabled(false);
    TMainFormCoreForm::RememberedLockState = false;
}

TEST(MainFormCore, ClosingFreesAndIsAlwaysAllowed) {
    TMainFormCoreForm core(nullptr);
    TCloseAction action = caHide;
    core.FormClose(nullptr, action);
    EXPECT_EQ(action, caFree);
    bool canClose = false;
    core.FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
}

} // namespace
