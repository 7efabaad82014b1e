// Fact fields by number: one field of one market read or written as text, whichever side of the
// factsheet holds it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DbFact.h"
#include "ExchangeList.h"
#include "FactsheetEnv.h"
#include "TextLines.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"
#include "Util/PriceConversion.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"

namespace {

const char* const kFieldTitles[CDbFact::kFieldCount] = {
    " ",
    "QRX#",
    "Symbol",
    "Exchange",
    "Name",
    "CVF",
    "Units",
    "Contract Size",
    "Point Value",
    "Active Months",
    "",
    "MinTick",
    "Prev QRXNum",
    "New QRXNum Start Date",
    "2Char Symbol",
    "Opt Div+",
    "",
    "Currency",
    "Futures Start Date",
    "Vol/OI Current",
    "Opt Divide",
    "Opt CVF",
    "Stock Status",
    "Last Date",
    "Option Start Date",
    "Strike Divide Override",
    "SwitchCvfStartDate",
    "PreSwitchCvf",
    "Sector",
    "Industry",
    "Has Only Cash",
    "Market Type",
    "CUS or Other Foreign Key Type",
    "CUSIP or other",
    "Earnings Per Share",
    "Shares Out (K)",
    "Market Cap (K)",
    "% Institutional Share Holders",
    "Stock Beta",
    "Qtrly Revenue Growth (in Millions)",
    "P/E to Growth",
    "Dividend Growth",
    "Same As For Security Counting Purposes",
    "V/OI Current Day",
    "Dividend Yield",
    "EBITDA (in Millions)(Earnings Before Interest, Taxes, Deprecation, Amortization)",
    "PEG Ratio",
    "Operating Cash Flow (in Millions)",
    "Dividends Per Share",
    "Has Stock Fundamental Data",
    "P/E Ratio",
    "Earnings Per Share 1 Qtr Ago",
    "Earnings Per Share 2 Qtr Ago",
    "Price To Sales Ratio",
    "Price To Book Ratio",
    "Earnings Per Share Total Last Year",
    "Avg Volume (Year)",
    "Metastock Short Name",
    "Contract Size As Number",
    "Vol/OI Current",
    "Trading Range Breakout Study",
    "Bollinger Bands Breakout Study",
    "Trading Hours (Local)",
    "Min Tick of Close",
    "Put/Call Totals Scale Factor",
    "Current Expiring Dydm 1",
    "Current Expiring Date 1",
    "Current Expiring Dydm 2",
    "Current Expiring Date 2",
    "Current Expiring Dydm 3",
    "Current Expiring Date 3",
    "Current Expiring Dydm 4",
    "Current Expiring Date 4",
    "Deliverables Are InActive",
    "Options Are InActive",
    "Start Date",
    "Cash Start Date",
    "Pit Traded Qrxnum",
    "Exch Symbol",
    "% Change",
    "Last Close",
    "Futures Category",
    "Close Field Type",
    "Last Volume",
    "Exchange Detail",
    "EV (in M)",
    "Category",
    "New Sector",
    "New Industry Group",
    "Unknown",
};

// Where a stock field lives in its record.
enum class Form { None, Text, Float };
struct StockPlace {
    Form form = Form::None;
    int offset = 0;
    int width = 0; // text width, or decimals of a float
};

StockPlace PlaceOf(int field) {
    switch (field) {
    case 2:
        return {Form::Text, 66, 20};
    case 3:
        return {Form::Text, 90, 6};
    case 4:
        return {Form::Text, 10, 40};
    case 5:
        return {Form::Text, 104, 2};
    case 15:
        return {Form::Text, 131, 2};
    case 18:
        return {Form::Text, 108, 8};
    case 20:
        return {Form::Text, 126, 1};
    case 21:
        return {Form::Text, 124, 2};
    case 22:
        return {Form::Text, 0, 1};
    case 23:
        return {Form::Text, 116, 8};
    case 24:
        return {Form::Text, 166, 8};
    case 26:
        return {Form::Text, 96, 8};
    case 27:
        return {Form::Text, 106, 2};
    case 32:
        return {Form::Text, 50, 2};
    case 34:
        return {Form::Float, 134, 3};
    case 37:
        return {Form::Float, 146, 2};
    case 38:
        return {Form::Float, 150, 2};
    case 39:
        return {Form::Float, 154, 2};
    case 40:
        return {Form::Float, 214, 3};
    case 41:
        return {Form::Float, 162, 3};
    case 44:
        return {Form::Float, 174, 2};
    case 45:
        return {Form::Float, 178, 2};
    case 46:
        return {Form::Float, 158, 2};
    case 47:
        return {Form::Float, 182, 2};
    case 48:
        return {Form::Float, 186, 2};
    case 49:
        return {Form::Text, 127, 1};
    case 50:
        return {Form::Float, 190, 2};
    case 51:
        return {Form::Float, 194, 3};
    case 52:
        return {Form::Float, 198, 3};
    case 53:
        return {Form::Float, 206, 2};
    case 54:
        return {Form::Float, 202, 2};
    case 55:
        return {Form::Float, 210, 3};
    case 60:
        return {Form::Float, 218, 2};
    case 61:
        return {Form::Float, 222, 2};
    case 75:
        return {Form::Text, 108, 8};
    case 84:
        return {Form::Text, 250, 4};
    case 86:
        return {Form::Text, 58, 4};
    case 87:
        return {Form::Text, 52, 3};
    case 88:
        return {Form::Text, 55, 3};
    default:
        return {};
    }
}

bool IsBlank4(const char* p) {
    return std::memcmp(p, "    ", 4) == 0;
}

int32_t GetInt32(const char* p) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
                 static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
                 static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
                 static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
    return static_cast<int32_t>(v);
}

void PutInt32(char* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

float GetFloat32(const char* p) {
    uint32_t bits = static_cast<uint32_t>(GetInt32(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double GetFloat64(const char* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void PutFloat64(char* p, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// The text of a fixed-width field with trailing blanks, NULs and control characters removed.
CString FixedText(const char* p, int width) {
    int n = width;
    while (n > 0) {
        unsigned char c = static_cast<unsigned char>(p[n - 1]);
        if (c == 0 || c == 26 || c == ' ' || (c >= 9 && c <= 13))
            --n;
        else
            break;
    }
    return CString(p, n);
}

void StoreFixedText(char* p, int width, const CString& value) {
    int n = value.GetLength() < width ? value.GetLength() : width;
    std::memset(p, ' ', static_cast<size_t>(width));
    std::memcpy(p, value.c_str(), static_cast<size_t>(n));
}

ConversionFactorInfo InfoOf(int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    return info;
}

// The whole part of a stored value, held within the 64-bit range with the same bound either side,
// so that a value beyond it (or its negation in the text) never overflows.
int64_t SaturatedWhole(double v) {
    constexpr double kBound = 9223372036854775807.0; // rounds to 2^63
    if (std::isnan(v)) return 0;
    if (v >= kBound) return INT64_MAX;
    if (v <= -kBound) return -INT64_MAX;
    return static_cast<int64_t>(std::trunc(v));
}

// A float field's value in points of its format, saturated as above.
int64_t SaturatedPoints(float f, const ConversionFactorInfo& info) {
    const int64_t points = DoubleToPointsByInfo(info, f);
    return points < -INT64_MAX ? -INT64_MAX : points;
}

bool IncludeLastPrice() {
    return factsheet_env::SettingsFlag("IncludeLastPrice", false);
}

} // namespace

const char* CDbFact::FieldTitle(FieldNumber field) {
    return field >= 0 && field < kFieldCount ? kFieldTitles[field] : "";
}

CString CDbFact::GetFact(const MarketIdType& id, FieldNumber field) {
    CString value;
    if (id.IsStock == 0) {
        CString line;
        if (GetCommodityLine(id.number, line)) GetCommodityField(line, field, value);
        return value;
    }
    if (id.IsStock == 1) {
        AccessStockFact(id.number, field, value, false);
        return value;
    }
    RaiseAssertion(__FILE__, __LINE__, "Unknown IsStock case in CDbFact::GetFact");
}

void CDbFact::SetFact(const MarketIdType& id, FieldNumber field, CString text) {
    if (id.IsStock == 1) {
        if (IsEmpty(id)) return;
        AccessStockFact(id.number, field, text, true);
    } else if (id.IsStock == 0) {
        // Entry 0 holds the lines without a market number; it is never a market to write to.
        CString line;
        if (id.number < 1 || !GetCommodityLine(id.number, line)) return;
        ReplaceCommodityField(line, field, text);
        StoreCommodityLine(id.number, line, false);
    } else {
        RaiseAssertion(__FILE__, __LINE__, "Unknown IsStock case in CDbFact::GetFact");
    }
    FactChanged(field, id.IsStock);
}

bool CDbFact::GetStockClose(int number, bool previous, int32_t& price) {
    if (IsEmpty(MarketIdType(number, 1, 0))) return false;
    StockFactRecord record;
    if (!AccessStockRecord(number, record.data(), false, false)) return false;
    const char* p = record.data() + (previous ? 238 : 234);
    if (IsBlank4(p)) return false;
    price = GetInt32(p);
    return true;
}

void CDbFact::FactChanged(int field, int IsStock) {
    if (IsStock == 0) {
        if (field == 2 || field == 4 || field == 57) ResetLookups();
    } else if (IsStock == 1) {
        // The look-up lists read the symbol, the name, the start date and the status.
        if (field == 2 || field == 4 || field == 18 || field == 22 || field == 75) ResetLookups();
    } else {
        RaiseAssertion(__FILE__, __LINE__, "Unknown IsStock case in CDbFact::GetFact");
    }
}

void CDbFact::AccessStockFact(int number, int field, CString& value, bool write) {
    if (write && number > NumberOfStocks() + 999)
        RaiseError(CString("Trying to modify stock factsheet by field for record past the end of file ") +
                   LongToCString(number));
    StockFactRecord record;
    if (!AccessStockRecord(number, record.data(), false, false)) return;
    AccessStockRecordField(number, record, field, value, write);
    if (!write && field == 3 && (value.Find("OTC") >= 0 || value.Find("NYSE") >= 0)) {
        CString detail = FixedText(record.data() + 250, 4);
        if (!detail.IsEmpty()) {
            for (const ExchangeDetail& d : ExchangeDetails) {
                if (d.code.CompareNoCase(detail) == 0) {
                    value = d.exchangeName;
                    break;
                }
            }
        }
    }
    if (write) {
        FactChanged(field, 1);
        AccessStockRecord(number, record.data(), true, false);
    }
}

void CDbFact::AccessStockRecordField(int number, StockFactRecord& recordArray, int field, CString& value,
                                     bool write) {
    char* record = recordArray.data();
    // Fields 28 and 29 read the code system in use and always write the old codes.
    if (field == 28 || field == 29) {
        const bool sector = field == 28;
        if (write)
            StoreFixedText(record + (sector ? 86 : 88), 2, value);
        else if (UseNewSectorIndustryCodes)
            value = FixedText(record + (sector ? 52 : 55), 3);
        else
            value = FixedText(record + (sector ? 86 : 88), 2);
        return;
    }
    const StockPlace place = PlaceOf(field);
    if (place.form == Form::Text) {
        if (write)
            StoreFixedText(record + place.offset, place.width, value);
        else
            value = FixedText(record + place.offset, place.width);
        return;
    }
    if (place.form == Form::Float) {
        ConversionFactorInfo info = InfoOf(place.width);
        if (write || IsBlank4(record + place.offset)) {
            TransferFloatField(record + place.offset, value, info, write);
            return;
        }
        value = PointsToCString(true, SaturatedPoints(GetFloat32(record + place.offset), info), false, info);
        return;
    }
    switch (field) {
    case 1:
        if (write) {
            GenMessageBox("can't change the qrxnum");
            value.Empty();
        } else {
            value = LongToCString(number);
        }
        return;
    case 11:
    case 63:
        if (!write) value = "1";
        return;
    case 17: {
        if (write) {
            StoreFixedText(record + 128, 3, value);
            return;
        }
        value = FixedText(record + 128, 3);
        if (!value.IsEmpty()) return;
        // A stock without a currency of its own takes its exchange's. Only a currency that the
        // loaded exchange list names is stored; otherwise "USD" is answered and nothing written.
        const CString exchange = FixedText(record + 90, 6);
        const ExchangeListType* list = LoadedExchangeList();
        const int index = list ? list->FindByName(exchange.c_str()) : -1;
        if (index < 0) {
            value = "USD";
            return;
        }
        value = FixedText(list->begin()[index].Currency,
                          static_cast<int>(std::strlen(list->begin()[index].Currency)));
        // An exchange listed without a currency (older lists) gives its empty currency.
        if (value.IsEmpty()) return;
        // A write-protected factsheet is only read: the answer stands without being stored.
        if (stockReadOnly_) return;
        StoreFixedText(record + 128, 3, value);
        AccessStockRecord(number, record, true, true);
        return;
    }
    case 35:
        if (write) {
            // The field shows thousands of shares; the record holds shares.
            double shown = 0.0;
            if (ParseLeadingDecimal(value.str(), shown) == DecimalStatus::Ok)
                PutFloat64(record + 242, shown * 1000.0);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "%0.3lf", GetFloat64(record + 242) * 0.001);
            value = text;
        }
        return;
    case 36: {
        if (write) return;
        if (IsBlank4(record + 234) || !IncludeLastPrice()) {
            value = "Requires pricing...";
            return;
        }
        const double shares = GetFloat64(record + 242);
        if (shares == 0.0) {
            value = "0";
            return;
        }
        ConversionFactorInfo info = InfoOf(GetConversionFactor(MarketIdType(number, 1, 0)));
        const double price = PointsToDouble(GetInt32(record + 234), info, true);
        char text[64];
        std::snprintf(text, sizeof text, "%0.0lf", shares * 0.001 * price);
        value = text;
        return;
    }
    case 64:
        if (write) {
            if (value.IsEmpty())
                std::memset(record + 226, ' ', 4);
            else
                PutInt32(record + 226, static_cast<int32_t>(std::atol(value.c_str())));
        } else {
            value = IsBlank4(record + 226) ? CString() : LongToCString(GetInt32(record + 226));
        }
        return;
    case 79: {
        if (write) return;
        const bool pBlank = IsBlank4(record + 238), lBlank = IsBlank4(record + 234);
        const int32_t p = pBlank ? 0 : GetInt32(record + 238);
        const int32_t l = lBlank ? 0 : GetInt32(record + 234);
        if (pBlank || (p == 0 && l == 0) || !IncludeLastPrice()) {
            value = " ";
            return;
        }
        if (p == 0) {
            value = l > 0 ? "+100.00%" : "-100.00%";
            return;
        }
        if (l == p) {
            value = "0.00%";
            return;
        }
        // The change from the previous close to the latest, relative to the previous close.
        ConversionFactorInfo info = InfoOf(GetConversionFactor(MarketIdType(number, 1, 0)));
        const double P = PointsToDouble(p, info, true);
        const double L = PointsToDouble(l, info, true);
        if (P == 0.0) {
            value = L > 0 ? "+100.00%" : "-100.00%";
            return;
        }
        const double change = 100.0 * (L - P) / P;
        ConversionFactorInfo two = InfoOf(2);
        value = CString(change > 0 ? "+" : "") + PriceToCString(true, change, false, two) + "%";
        return;
    }
    case 80:
        if (write) return;
        if (IsBlank4(record + 234) || !IncludeLastPrice()) value = " -";
        return;
    case 83: {
        if (write) return;
        const int32_t volume = IsBlank4(record + 230) ? 0 : GetInt32(record + 230);
        if (volume == 0) {
            value = "";
            return;
        }
        const bool lots = GlobalSettings && (GlobalSettings->GetMultiplyVolumeLots() & 0xFFFF) != 0;
        value = CString(" ") +
                (lots ? FormatWholeNumber(static_cast<double>(volume) * 100.0) : LongToCString(volume));
        return;
    }
    case 85: {
        if (write) return;
        const float ev = IsBlank4(record + 254) ? 0.0f : GetFloat32(record + 254);
        if (ev == 0.0f || !std::isfinite(ev)) {
            value = "";
            return;
        }
        char text[64];
        std::snprintf(text, sizeof text, " %lld", static_cast<long long>(SaturatedWhole(ev)));
        value = text;
        return;
    }
    default:
        if (!write) value = "";
        return;
    }
}
