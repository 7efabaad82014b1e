#pragma once
// The whole user-interface layer (Qt 6 Widgets underneath; these headers include no Qt header).
// See src/ui/README.md for how forms are built, handlers attached and forms tested.
#include "ui/Canvas.h"
#include "ui/Clipboard.h"
#include "ui/CodePage.h"
#include "ui/ComCtrls.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui/Hints.h"
#include "ui/Menus.h"
#include "ui/Printers.h"
#include "ui/StdCtrls.h"
#include "ui/Types.h"
