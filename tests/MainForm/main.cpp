// The application-shell tests run with a QApplication made the user-interface layer's way.
#include "ui/testing/TestMain.h"

int main(int argc, char** argv) {
    return RunTestsWithApplication(argc, argv);
}
