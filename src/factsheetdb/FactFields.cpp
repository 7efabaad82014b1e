// Fact fields by number: one field of one market read or written as text, whichever side of the
// factsheet holds it.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DbFact.h"
#include "ExchangeList.h"
#include "FactField.h"
#include "FactsheetEnv.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/Decimal.h"
#include "Util/EightBytes.h"
#include "Util/Endian.h"
#include "Util/Errors.h"
#include "Util/NumberText.h"
#include "Util/PriceConversion.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"

namespace {

static_assert(fact::FieldCount == CDbFact::kFieldCount, "one enumerator per field");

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

using stock_record::GetFloat32;
using stock_record::GetFloat64;
using stock_record::GetInt32;
using stock_record::IsBlank4;
using stock_record::IsUnset;

// The stock fact fields held plainly in the record: a text as it stands, a float32 as a number
// of the given decimals.
struct PlainStockFact {
    int fact;
    StockField field;
    int decimals; // of a float32
};
constexpr PlainStockFact kPlainStockFacts[] = {
    {fact::Symbol, StockField::Symbol, 0},
    {fact::Exchange, StockField::Exchange, 0},
    {fact::Name, StockField::Name, 0},
    {fact::Cvf, StockField::Cvf, 0},
    {fact::OptDivPlus, StockField::OptionDividePlus, 0},
    {fact::FuturesStartDate, StockField::StartDate, 0},
    {fact::OptDivide, StockField::OptionDivide, 0},
    {fact::OptCvf, StockField::OptionCvf, 0},
    {fact::StockStatus, StockField::Status, 0},
    {fact::LastDate, StockField::LastDate, 0},
    {fact::OptionStartDate, StockField::OptionStartDate, 0},
    {fact::SwitchCvfStartDate, StockField::SwitchCvfStartDate, 0},
    {fact::PreSwitchCvf, StockField::PreSwitchCvf, 0},
    {fact::ForeignKeyType, StockField::EtfSectorCode, 0},
    {fact::EarningsPerShare, StockField::EarningsPerShare, 3},
    {fact::InstitutionalHolders, StockField::InstitutionalHolders, 2},
    {fact::StockBeta, StockField::Beta, 2},
    {fact::QtrlyRevenueGrowth, StockField::RevenueGrowth, 2},
    {fact::PeToGrowth, StockField::PriceEarningsToGrowth, 3},
    {fact::DividendGrowth, StockField::DividendGrowth, 3},
    {fact::DividendYield, StockField::DividendYield, 2},
    {fact::Ebitda, StockField::Ebitda, 2},
    {fact::PegRatio, StockField::PegRatio, 2},
    {fact::OperatingCashFlow, StockField::OperatingCashFlow, 2},
    {fact::DividendsPerShare, StockField::DividendsPerShare, 2},
    {fact::HasStockFundamentalData, StockField::HasFundamentals, 0},
    {fact::PeRatio, StockField::PriceEarnings, 2},
    {fact::EpsOneQtrAgo, StockField::EarningsOneQuarterAgo, 3},
    {fact::EpsTwoQtrAgo, StockField::EarningsTwoQuartersAgo, 3},
    {fact::PriceToSales, StockField::PriceToSales, 2},
    {fact::PriceToBook, StockField::PriceToBook, 2},
    {fact::EpsTotalLastYear, StockField::EarningsLastYear, 3},
    {fact::TradingRangeBreakout, StockField::TradingRangeBreakout, 2},
    {fact::BollingerBreakout, StockField::BollingerBreakout, 2},
    {fact::StartDate, StockField::StartDate, 0},
    {fact::ExchangeDetail, StockField::ExchangeDetail, 0},
    {fact::Category, StockField::Category, 0},
    {fact::NewSector, StockField::NewSector, 0},
    {fact::NewIndustryGroup, StockField::NewIndustry, 0},
};

// How a plain fact is read and written: as text (texts, dates, the status) or as a float.
enum class Form { None, Text, Float };
// The place of a plain fact, taken from the record layout when the table is built.
struct StockPlace {
    Form form = Form::None;
    int offset = 0;
    int width = 0;
    int decimals = 0;
};

constexpr Form FormOfPlain(StockField field) {
    switch (stock_record::FormOf(field)) {
    case StockForm::Character:
    case StockForm::Text:
    case StockForm::Date:
        return Form::Text;
    case StockForm::Float32:
        return Form::Float;
    default:
        return Form::None;
    }
}

// The plain facts by fact number (Form::None: a computed field, or none the record holds).
constexpr std::array<StockPlace, CDbFact::kFieldCount> BuildStockPlaces() {
    std::array<StockPlace, CDbFact::kFieldCount> places{};
    for (const PlainStockFact& f : kPlainStockFacts)
        places[static_cast<size_t>(f.fact)] = {FormOfPlain(f.field), stock_record::OffsetOf(f.field),
                                               stock_record::WidthOf(f.field), f.decimals};
    return places;
}
constexpr std::array<StockPlace, CDbFact::kFieldCount> kStockPlaces = BuildStockPlaces();

constexpr bool PlainFactsAreTextsOrFloats() {
    for (const PlainStockFact& f : kPlainStockFacts)
        if (FormOfPlain(f.field) == Form::None || (FormOfPlain(f.field) == Form::Text) != (f.decimals == 0))
            return false;
    return true;
}
static_assert(PlainFactsAreTextsOrFloats(), "a plain stock fact is a text, or a float32 with decimals");

const StockPlace& PlaceOf(int field) {
    static constexpr StockPlace kNone{};
    return field >= 0 && field < CDbFact::kFieldCount ? kStockPlaces[static_cast<size_t>(field)] : kNone;
}

// Whether a byte is removed from the end of a fixed-width field: a blank, NUL, Ctrl-Z or another
// white-space control (tab to CR).
constexpr uint64_t kTrailingPads =
    uint64_t(1) << ' ' | uint64_t(1) << 0 | uint64_t(1) << 26 | uint64_t(0x1F) << 9;
constexpr bool IsTrailingPad(unsigned char c) {
    return c <= ' ' && (kTrailingPads >> c & 1);
}
static_assert(IsTrailingPad(' ') && IsTrailingPad(0) && IsTrailingPad(26) && IsTrailingPad(9) &&
              IsTrailingPad(13) && !IsTrailingPad(8) && !IsTrailingPad(14) && !IsTrailingPad(25) &&
              !IsTrailingPad(27) && !IsTrailingPad('!') && !IsTrailingPad(0xA0));

// The text of a fixed-width field with trailing blanks, NULs and control characters removed.
// Fields are padded with blanks, so the blanks go eight at a time first.
[[gnu::always_inline]] inline std::string_view FixedView(const char* p, int width) {
    size_t n = eight_bytes::LengthWithoutTrailingBlanks(p, width > 0 ? static_cast<size_t>(width) : 0);
    while (n > 0 && IsTrailingPad(static_cast<unsigned char>(p[n - 1])))
        --n;
    return std::string_view(p, n);
}

// A text field of a stock record, read and written as above.
std::string_view FieldView(const char* record, StockField field) {
    return FixedView(stock_record::At(record, field), stock_record::WidthOf(field));
}
CString FieldText(const char* record, StockField field) {
    return CString(FieldView(record, field));
}

// The record field fact field 28 (the sector code) or 29 (the industry code) reads in the code
// system in use.
StockField CodeFieldOf(int field, bool newCodes) {
    if (newCodes) return field == fact::Sector ? StockField::NewSector : StockField::NewIndustry;
    return field == fact::Sector ? StockField::OldSector : StockField::OldIndustry;
}

// An OTC or NYSE stock with an exchange detail shows the detail's exchange name: the exchange
// text appended to out from start on is replaced by it.
void ApplyExchangeDetail(std::string& out, size_t start, const char* record,
                         const std::vector<ExchangeDetail>& details) {
    // Most stocks have no detail: that is asked first.
    const std::string_view detailText = FieldView(record, StockField::ExchangeDetail);
    if (detailText.empty()) return;
    const std::string_view exchange = std::string_view(out).substr(start);
    if (exchange.find("OTC") == std::string_view::npos && exchange.find("NYSE") == std::string_view::npos)
        return;
    const CString detail(detailText);
    for (const ExchangeDetail& d : details) {
        if (d.code.CompareNoCase(detail) == 0) {
            out.resize(start);
            out += d.exchangeName.str();
            return;
        }
    }
}
void StoreText(char* record, StockField field, const CString& value) {
    stock_record::PutText(record, field, value.str());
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

// The cold parts of the stock fact texts, kept out of AppendStockRecordField so that its common
// cases (texts, blank numbers, the known zeros) stay cheap.

[[gnu::noinline]] void AppendFloatFact(std::string& out, const char* p, int decimals) {
    ConversionFactorInfo info = InfoOf(decimals);
    AppendPointsText(out, true, SaturatedPoints(endian::LoadLittleFloat(p), info), false, info);
}

[[gnu::noinline]] void AppendFixed3(std::string& out, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.3lf", value);
    out += text;
}

// A stock without a currency of its own takes its exchange's. Only a currency that the loaded
// exchange list names is stored; otherwise "USD" is answered and nothing written.
[[gnu::noinline]] bool AppendExchangeCurrency(CDbFact& db, std::string& out, int number, char* record) {
    const CString exchange = FieldText(record, StockField::Exchange);
    const ExchangeListType* list = LoadedExchangeList();
    const int index = list ? list->FindByName(exchange.c_str()) : -1;
    if (index < 0) {
        out += "USD";
        return true;
    }
    const char* listed = list->begin()[index].Currency;
    const std::string_view currency = FixedView(listed, static_cast<int>(std::strlen(listed)));
    out += currency;
    // An exchange listed without a currency (older lists) gives its empty currency.
    if (currency.empty()) return true;
    // A write-protected factsheet is only read: the answer stands without being stored.
    if (db.IsStockFactFileReadOnly()) return true;
    stock_record::PutText(record, StockField::Currency, currency);
    db.AccessStockRecord(number, record, true, true);
    return true;
}

[[gnu::noinline]] void AppendMarketCap(CDbFact& db, std::string& out, int number, const char* record) {
    const double shares = GetFloat64(record, StockField::SharesOutstanding);
    if (shares == 0.0) {
        out += '0';
        return;
    }
    ConversionFactorInfo info = InfoOf(db.GetConversionFactor(MarketIdType(number, 1, 0)));
    const double price = PointsToDouble(GetInt32(record, StockField::LatestClose), info, true);
    char text[64];
    std::snprintf(text, sizeof text, "%0.0lf", shares * 0.001 * price);
    out += text;
}

// The change from the previous close to the latest, relative to the previous close.
[[gnu::noinline]] void AppendChange(CDbFact& db, std::string& out, int number, const char* record) {
    const bool pBlank = IsUnset(record, StockField::PreviousClose);
    const bool lBlank = IsUnset(record, StockField::LatestClose);
    const int32_t p = pBlank ? 0 : GetInt32(record, StockField::PreviousClose);
    const int32_t l = lBlank ? 0 : GetInt32(record, StockField::LatestClose);
    // Without a latest close there is no change either: a blank close is no fall to 0.
    if (pBlank || lBlank || (p == 0 && l == 0) || !IncludeLastPrice()) {
        out += ' ';
        return;
    }
    if (p == 0 || l == p) {
        AppendPercentChange(out, p, l);
        return;
    }
    ConversionFactorInfo info = InfoOf(db.GetConversionFactor(MarketIdType(number, 1, 0)));
    AppendPercentChange(out, PointsToDouble(p, info, true), PointsToDouble(l, info, true));
}

[[gnu::noinline]] void AppendVolume(std::string& out, int32_t volume) {
    const bool lots = GlobalSettings && (GlobalSettings->GetMultiplyVolumeLots() & 0xFFFF) != 0;
    out += ' ';
    out += (lots ? FormatWholeNumber(static_cast<double>(volume) * 100.0) : LongToCString(volume)).str();
}

[[gnu::noinline]] void AppendEnterpriseValue(std::string& out, const char* record) {
    const float ev =
        IsUnset(record, StockField::EnterpriseValue) ? 0.0f : GetFloat32(record, StockField::EnterpriseValue);
    if (ev == 0.0f || !std::isfinite(ev)) return;
    char text[64];
    std::snprintf(text, sizeof text, " %lld", static_cast<long long>(SaturatedWhole(ev)));
    out += text;
}

} // namespace

std::string_view StockRecordText(const char* record, StockField field) {
    return FieldView(record, field);
}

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
        StoreCommodityField(id.number, field, text);
    } else {
        RaiseAssertion(__FILE__, __LINE__, "Unknown IsStock case in CDbFact::GetFact");
    }
    // The point value (field 8), the conversion factor (field 5) or the state of the market may
    // have changed: its remembered whole point value is worked out again when next asked.
    if (id.number == WholePointValueCache.id.number && id.IsStock == WholePointValueCache.id.IsStock)
        ForgetWholePointValue();
    FactChanged(field, id.IsStock);
}

CString CDbFact::FactTextAsStored(const MarketIdType& id, FieldNumber field, const CString& text) {
    if (id.IsStock != 1) return CommodityFieldText(text);
    int width = 0;
    if (field == fact::Sector || field == fact::Industry) {
        width =
            stock_record::WidthOf(field == fact::Sector ? StockField::OldSector : StockField::OldIndustry);
    } else if (field == fact::Currency) {
        width = stock_record::WidthOf(StockField::Currency);
    } else if (PlaceOf(field).form == Form::Text) {
        width = PlaceOf(field).width;
    } else {
        return text;
    }
    // Stored as the record stores it, read back as a text field reads.
    std::string cell(static_cast<size_t>(width), ' ');
    stock_record::StoreText(cell.data(), width, text.str());
    return CString(FixedView(cell.data(), width));
}

bool CDbFact::GetStockClose(int number, bool previous, int32_t& price) {
    if (IsEmpty(MarketIdType(number, 1, 0))) return false;
    StockFactRecord record;
    if (!AccessStockRecord(number, record.data(), false, false)) return false;
    const StockField close = previous ? StockField::PreviousClose : StockField::LatestClose;
    if (IsUnset(record.data(), close)) return false;
    price = GetInt32(record.data(), close);
    return true;
}

void CDbFact::FactChanged(int field, int IsStock) {
    if (IsStock == 0) {
        if (field == fact::Symbol || field == fact::Name || field == fact::MetastockShortName) ResetLookups();
    } else if (IsStock == 1) {
        // The look-up lists read the symbol, the name, the start date and the status.
        if (field == fact::Symbol || field == fact::Name || field == fact::FuturesStartDate ||
            field == fact::StockStatus || field == fact::StartDate)
            ResetLookups();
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
    if (!write) {
        std::string text;
        if (!AppendStockRecordField(text, number, record, field)) return;
        if (field == fact::Exchange) ApplyExchangeDetail(text, 0, record.data(), ExchangeDetails);
        value = CString(std::move(text));
        return;
    }
    AccessStockRecordField(number, record, field, value, write);
    FactChanged(field, 1);
    AccessStockRecord(number, record.data(), true, false);
}

void CDbFact::AppendStockFact(std::string& out, StockRowRecord& row, FieldNumber field) {
    const char* record = StockRowData(row);
    if (!record) return;
    // Most fields are texts held as they stand: those are appended here, the rest computed by
    // AppendStockRecordField.
    const StockPlace& place = PlaceOf(field);
    if (place.form != Form::Text) {
        if (field == fact::Sector || field == fact::Industry)
            out += FieldView(record, CodeFieldOf(field, UseNewSectorIndustryCodes));
        else
            AppendStockRecordField(out, row.number, row.record, field);
        return;
    }
    const size_t start = out.size();
    out += FixedView(record + place.offset, place.width);
    if (field == fact::Exchange) ApplyExchangeDetail(out, start, record, ExchangeDetails);
}

void CDbFact::AccessStockRecordField(int number, StockFactRecord& recordArray, int field, CString& value,
                                     bool write) {
    if (!write) {
        std::string text;
        if (AppendStockRecordField(text, number, recordArray, field)) value = CString(std::move(text));
        return;
    }
    char* record = recordArray.data();
    // Fields 28 and 29 always write the old codes.
    if (field == fact::Sector || field == fact::Industry) {
        StoreText(record, field == fact::Sector ? StockField::OldSector : StockField::OldIndustry, value);
        return;
    }
    const StockPlace& place = PlaceOf(field);
    if (place.form == Form::Text) {
        stock_record::StoreText(record + place.offset, place.width, value.str());
        return;
    }
    if (place.form == Form::Float) {
        TransferFloatField(record + place.offset, value, InfoOf(place.decimals), true);
        return;
    }
    switch (field) {
    case fact::QrxNumber:
        GenMessageBox("can't change the qrxnum");
        value.Empty();
        return;
    case fact::Currency:
        StoreText(record, StockField::Currency, value);
        return;
    case fact::SharesOut: {
        // The field shows thousands of shares; the record holds shares.
        double shown = 0.0;
        if (ParseLeadingDecimal(value.str(), shown) == DecimalStatus::Ok)
            stock_record::PutFloat64(record, StockField::SharesOutstanding, shown * 1000.0);
        return;
    }
    case fact::PutCallScaleFactor:
        if (value.IsEmpty())
            stock_record::Unset(record, StockField::PutCallScaleFactor);
        else
            stock_record::PutInt32(record, StockField::PutCallScaleFactor,
                                   static_cast<int32_t>(std::atol(value.c_str())));
        return;
    default:
        // The computed fields are not written.
        return;
    }
}

bool CDbFact::AppendStockRecordField(std::string& out, int number, StockFactRecord& recordArray, int field) {
    char* record = recordArray.data();
    // Fields 28 and 29 read the code system in use.
    if (field == fact::Sector || field == fact::Industry) {
        out += FieldView(record, CodeFieldOf(field, UseNewSectorIndustryCodes));
        return true;
    }
    const StockPlace& place = PlaceOf(field);
    if (place.form == Form::Text) {
        out += FixedView(record + place.offset, place.width);
        return true;
    }
    if (place.form == Form::Float) {
        const char* p = record + place.offset;
        if (!IsBlank4(p)) AppendFloatFact(out, p, place.decimals);
        return true;
    }
    switch (field) {
    case fact::QrxNumber:
        AppendInteger(out, number);
        return true;
    case fact::MinTick:
    case fact::MinTickOfClose:
        out += '1';
        return true;
    case fact::Currency: {
        const std::string_view own = FieldView(record, StockField::Currency);
        if (own.empty()) return AppendExchangeCurrency(*this, out, number, record);
        out += own;
        return true;
    }
    case fact::SharesOut: {
        const double thousands = GetFloat64(record, StockField::SharesOutstanding) * 0.001;
        // Most stocks hold no share count: the text of a positive zero is known.
        if (thousands == 0.0 && !std::signbit(thousands))
            out += "0.000";
        else
            AppendFixed3(out, thousands);
        return true;
    }
    case fact::MarketCap:
        if (IsUnset(record, StockField::LatestClose) || !IncludeLastPrice())
            out += "Requires pricing...";
        else
            AppendMarketCap(*this, out, number, record);
        return true;
    case fact::PutCallScaleFactor:
        if (!IsUnset(record, StockField::PutCallScaleFactor))
            AppendInteger(out, GetInt32(record, StockField::PutCallScaleFactor));
        return true;
    case fact::PercentChange:
        AppendChange(*this, out, number, record);
        return true;
    case fact::LastClose:
        // Without a latest close (or prices) the field reads " -"; otherwise it is left as it was.
        if (!IsUnset(record, StockField::LatestClose) && IncludeLastPrice()) return false;
        out += " -";
        return true;
    case fact::LastVolume: {
        const int32_t volume =
            IsUnset(record, StockField::LastVolume) ? 0 : GetInt32(record, StockField::LastVolume);
        if (volume != 0) AppendVolume(out, volume);
        return true;
    }
    case fact::EnterpriseValue:
        AppendEnterpriseValue(out, record);
        return true;
    default:
        return true;
    }
}
