// The keyword search: the dialog of keywords and exchanges, the dialog of ranked hits, and the
// panel's operation that runs both.
#include "FactsheetP.h"

void TFactsheetPanel::AdvancedSearchButtonClick(TObject*) {}
