// The exchanges form (its contents are not built in this program, which never shows it).
#include "ExchangeListF.h"

TExchangeListForm* ExchangeListForm = nullptr;

TExchangeListForm::TExchangeListForm(TComponent* owner) : TForm(owner) {
    SetName("ExchangeListForm");
    SetCaption("Exchanges");
    ExchangeListForm = this;
}

TExchangeListForm::~TExchangeListForm() {
    if (ExchangeListForm == this) ExchangeListForm = nullptr;
}
