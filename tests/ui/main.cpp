// The ui tests run with the application made the layer's way.
//
// "--locale-probe" instead makes the application in the environment the caller gave (a German
// locale) and reports through the exit status whether number text still uses '.': 0 yes, 1 no,
// 2 the locale was not in force before the application was made (nothing shown).
#include <clocale>
#include <cstdio>
#include <cstring>

#include "ui/Forms.h"
#include "ui/testing/TestMain.h"

static int LocaleProbe(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    char before[32];
    std::snprintf(before, sizeof before, "%.2f", 1.5);
    if (std::strcmp(before, "1,50") != 0) return 2;
    ui::ApplicationSession session(argc, argv);
    char after[32];
    std::snprintf(after, sizeof after, "%.2f", 1.5);
    double back = 0;
    std::sscanf("2.25", "%lf", &back);
    return (std::strcmp(after, "1.50") == 0 && back == 2.25) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--locale-probe") == 0) return LocaleProbe(argc, argv);
    return RunTestsWithApplication(argc, argv);
}
