#pragma once
// TExchangeListForm: the exchanges form. KOVA creates it at start-up and never shows it.
#include "ui/ui.h"

class TExchangeListForm : public TForm {
public:
    explicit TExchangeListForm(TComponent* owner);
    ~TExchangeListForm() override;
};

extern TExchangeListForm* ExchangeListForm;
