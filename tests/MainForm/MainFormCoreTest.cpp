// The application shell's lock-file watch.
#include "MainForm/MainFormCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "TempSuite.h"
#include "Util/DebugStream.h"
#include "Util/Errors.h"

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

// What the debug stream gets while fn runs.
std::string DebugLines(const std::function<void()>& fn) {
    TDebugStream* const previous = DebugStream;
    std::string lines;
    {
        TDebugStream stream;
        std::FILE* log = std::tmpfile();
        EXPECT_NE(log, nullptr);
        stream.AttachLogFile(log);
        fn();
        std::rewind(log);
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, log)) > 0;)
            lines.append(buffer, n);
    }
    DebugStream = previous;
    return lines;
}

TEST(MainFormCore, AFailingHookLeavesADebugLine) {
    TempSuite suite;
    suite.StartSettings();
    TMainFormCoreForm core(nullptr);
    TMainFormCoreForm::RememberedLockState = false;
    struct Case {
        const char* what;
        bool lockAppears; // the lock file appears (else it goes)
        std::function<void()> hook;
        std::string lines;
    };
    const Case cases[] = {
        {"a standard exception", true, [] { throw std::runtime_error("disk full"); },
         "Lock-file watch: the OnUpdatingStarted hook failed: disk full\n"},
        {"the program's error, which writes its own line first", false,
         [] { throw EErrort("Cannot open the factsheet"); },
         "Cannot open the factsheet\n"
         "Lock-file watch: the OnUpdatingFinished hook failed: Cannot open the factsheet\n"},
        {"anything else", true, [] { throw 42; },
         "Lock-file watch: the OnUpdatingStarted hook failed: an exception of unknown type\n"},
        {"a hook that does not fail", false, [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.OnUpdatingStarted = [&](TObject*) { c.hook(); };
        core.OnUpdatingFinished = core.OnUpdatingStarted;
        if (c.lockAppears)
            suite.WriteFile("archives/Distributing.lok", "");
        else
            suite.RemoveFile("archives/Distributing.lok");
        EXPECT_EQ(DebugLines([&] { EXPECT_NO_THROW(core.CheckIfUpdatingTimerTimer(nullptr)); }), c.lines);
        EXPECT_TRUE(core.CheckIfUpdatingTimer->Enabled());
    }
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
