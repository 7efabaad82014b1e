// The tool's tests run with the application made the layer's way (the wizard's pages are forms).
#include "ui/testing/TestMain.h"

int main(int argc, char** argv) {
    return RunTestsWithApplication(argc, argv);
}
