// The edit box that keeps Enter and Escape.
#include "ui/InPlaceEdit.h"

bool TInPlaceEdit::WantsKey(uint16_t key) const {
    if (key == vk::Return) return WantReturns;
    if (key == vk::Escape) return WantEscape;
    return TEdit::WantsKey(key);
}
