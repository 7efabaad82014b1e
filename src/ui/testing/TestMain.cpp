// The main of test programs that need the user interface.
#include "ui/testing/TestMain.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "ui/Forms.h"
#include "ui/testing/Responder.h"

int RunTestsWithApplication(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ui::ApplicationSession session(argc, argv);
    ui::testing::InstallFallbackHooks();
    return RUN_ALL_TESTS();
}
