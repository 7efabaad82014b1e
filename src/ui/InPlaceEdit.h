#pragma once
// An edit box that takes Enter and Escape itself: its OnKeyDown and OnKeyPress get them (13 and 27)
// before the form's default and cancel buttons do. An in-place editor commits and cancels on them.
#include "ui/StdCtrls.h"

class TInPlaceEdit : public TEdit {
public:
    explicit TInPlaceEdit(TWinControl* parent) : TEdit(parent) {}
    bool WantReturns = true;
    bool WantEscape = true;

protected:
    bool WantsKey(uint16_t key) const override;
};
