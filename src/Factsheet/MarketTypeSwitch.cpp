// Switching the panel to a market type with its rows built at once.
#include "MarketTypeSwitch.h"

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType) {
    panel.ResetMarketList(marketType);
    // What the tab timer would do later happens now; nothing is left pending.
    panel.TabTimer->SetEnabled(false);
    panel.MarketTypeDDChange(panel.MarketTypeDD);
}
