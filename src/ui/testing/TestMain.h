#pragma once
// The main of a test program whose tests need the user interface: sets QT_QPA_PLATFORM=offscreen
// when unset, makes the application the layer's way (LC_NUMERIC and LC_CTYPE back to "C", the ui
// hooks installed), runs every GoogleTest test and returns its result.
//
//   // tests/X/main.cpp
//   #include "ui/testing/TestMain.h"
//   int main(int argc, char** argv) { return RunTestsWithApplication(argc, argv); }
int RunTestsWithApplication(int argc, char** argv);
