#pragma once
// The exchange details (ExchangeDetail.adm) and security types (securitytypes.adm) of the
// factsheet: two small optional comma-separated tables of the suite's archives folder.
#include "Util/CString.h"

// The first four comma fields of an ExchangeDetail.adm line: the detail code (a stock's field 84),
// a kept field, the exchange name shown for stocks of composite exchanges, a kept field.
struct ExchangeDetail {
    CString code;
    CString field2;
    CString exchangeName;
    CString field4;
};

// One line of securitytypes.adm: a security-type code and its description.
struct SecurityDetail {
    CString code;
    CString description;
};
