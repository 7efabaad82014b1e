#pragma once
// What the factsheet panel asks of the form that hosts it: the market factsheet dialog or the
// data-series wizard's market-selection page. The host owns the panel and sets itself on it
// (TFactsheetPanel::SetHost) before the panel's Init; a panel without a host shows its texts
// nowhere and lays its tab rows out for the dialog's designed width.
#include <string>

class TSpeedButton;
class TWinControl;

class TFactsheetPanelHost {
public:
    // The width the panel's rows of market-type tabs are laid out for.
    virtual int PanelHostWidth() const = 0;
    // The panel's status and result-count texts; a host without a place for them drops them.
    virtual void ShowPanelResults(const std::string& text) { (void)text; }
    // Makes the panel's search box the host's active control.
    virtual void FocusPanelControl(TWinControl* control) { (void)control; }
    // Brings the host to the front after a search or a change of market type.
    virtual void BringPanelHostToTop() {}
    // The clear button the panel made beside its search box.
    virtual void PanelClearButtonMade(TSpeedButton* button) { (void)button; }

protected:
    ~TFactsheetPanelHost() = default;
};
