#pragma once
// Small helpers shared by the grid's source files.
#include <utility>

namespace grid_detail {

// Runs a function when the scope ends, also when an exception passes.
template <class F> class OnScopeExit {
public:
    explicit OnScopeExit(F f) : f_(std::move(f)) {}
    ~OnScopeExit() { f_(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    F f_;
};

} // namespace grid_detail
