// The browser's tests run with the application made the layer's way (the forms need it; the model
// tests do not mind).
#include "ui/testing/TestMain.h"

int main(int argc, char** argv) {
    return RunTestsWithApplication(argc, argv);
}
