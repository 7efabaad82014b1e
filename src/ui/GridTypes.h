#pragma once
// The rest of the grid option set (moving and sizing of rows and columns, the focused cell drawn as
// selected) and the drawing state of a grid cell, for grids that draw their cells themselves.
#include "ui/Grids.h"

inline constexpr TGridOptions goColMoving = 1u << 11, goRowSizing = 1u << 12, goRowMoving = 1u << 13,
                              goDrawFocusSelected = 1u << 14;

// The state of a cell handed to a cell-drawing handler (flags, test with &).
using TGridDrawState = unsigned;
inline constexpr TGridDrawState gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2;
