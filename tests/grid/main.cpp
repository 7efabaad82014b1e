// The grid tests run with the application made the layer's way.
#include "ui/testing/TestMain.h"

int main(int argc, char** argv) {
    return RunTestsWithApplication(argc, argv);
}
