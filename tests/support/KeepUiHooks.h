#pragma once
// Puts back, when it goes, the UI hooks in force when it was made (the user-interface layer's): the
// factsheet fixture's recorder leaves no hooks behind when it goes, and a test that installs hooks
// of its own leaves the next test the hooks it found.
#include "Util/UiHooks.h"

struct KeepUiHooks {
    UiHooks* saved = &Ui();
    ~KeepUiHooks() { SetUiHooks(saved); }
};
