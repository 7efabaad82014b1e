// The wizard's tests run with the application made the layer's way (the pages are forms).
#include "ui/testing/TestMain.h"

int main(int argc, char** argv) {
    return RunTestsWithApplication(argc, argv);
}
