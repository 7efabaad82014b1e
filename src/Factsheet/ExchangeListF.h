#pragma once
// TExchangeListForm: "Holidays, Events, and Exchanges", two pages (the event calendar and the
// exchange list), each with a grid, and a pop-up menu that prints the grid of the current page or
// copies the page's list to the clipboard (the exchange page also rewrites archives\exchanges.adm).
// KOVA creates it at start-up and never shows it.
#include <cstdint>
#include <string>

#include "ui/ui.h"

class ExchangeListType;

class TExchangeListForm : public TForm {
public:
    explicit TExchangeListForm(TComponent* owner);
    ~TExchangeListForm() override;

    TPageControl* PageControl1;
    TTabSheet* EventTabSheet;
    TTabSheet* ExchangeTabSheet;
    TStringGrid* HolidayGrid;
    TStringGrid* ExchangeGrid;
    TPopupMenu* PopupMenu1;
    TMenuItem* Print1;
    TMenuItem* Copy1;

    void FormCreate(TObject* sender);
    void FormResize(TObject* sender);
    void Print1Click(TObject* sender);
    void Copy1Click(TObject* sender);
    void HolidayGridGridHint(TObject* sender, int row, int col, std::string& hint);
    void ExchangeGridGridHint(TObject* sender, int row, int col, std::string& hint);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void HolidayGridKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void ExchangeGridKeyDown(TObject* sender, uint16_t& key, TShiftState shift);

    // The text the copy command puts on the clipboard for the event page: the title line and the
    // calendar file's lines that are not blank, trailing blanks removed, each ended by CR LF.
    static std::string EventListText(const std::string& eventsPath);
    // The exchange list as the copy command writes it: one "short,long,currency" line, CR LF, per
    // exchange with a long name, in list order.
    static std::string ExchangeFileText(const ExchangeListType& list);
};

extern TExchangeListForm* ExchangeListForm;
