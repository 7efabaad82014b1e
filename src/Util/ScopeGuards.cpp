// The hourglass guard and the named busy counter.
#include "ScopeGuards.h"

#include "UiHooks.h"

TWaitCursor::TWaitCursor(int /*currentCursor*/) {
    Ui().PushBusyCursor();
    holding_ = true;
}

TWaitCursor::~TWaitCursor() {
    Release();
}

// The flag is cleared before the pop, so an explicit Release followed by the destructor pops once,
// matching the single push made by the constructor.
void TWaitCursor::Release() {
    if (!holding_) return;
    holding_ = false;
    Ui().PopBusyCursor();
}

TCustomSemaphore::TCustomSemaphore(const char* name) : private_(std::make_unique<TCustomSemaphorePrivate>()) {
    private_->name = name;
}

TCustomSemaphore::~TCustomSemaphore() = default;
