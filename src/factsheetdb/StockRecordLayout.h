#pragma once
// The stock factsheet's record: the first 260 bytes of each record of sdbfact2.adm. The table below
// is its one description; the readers (fact fields, state tests, symbol look-up lists, symbols and
// closes) and the writer (StockRecordSpec) all reach a field through it.
//
// Texts are left-aligned, padded with blanks and not terminated; dates are eight-digit yyyymmdd
// texts; int32, float32 and float64 are little-endian binary; a binary field whose first four bytes
// are blanks is unset. Fact-field numbers in brackets.
//   offset width  form      field                  notes [fact fields]
//        0     1  char      Status                 'A' active, 'F' free (no market), else inactive [22]
//        1     1  -         not interpreted
//        2     8  text      ShortSymbol            the symbol again, written with it, never read
//       10    40  text      Name                   [4]
//       50     2  text      EtfSectorCode          an ETF's sector code [32]
//       52     3  text      NewSector              [87; 28 with the new codes]
//       55     3  text      NewIndustry            [88; 29 with the new codes]
//       58     4  text      Category               an ETF's begins with "ETF" [86]
//       62     4  -         not interpreted
//       66    20  text      Symbol                 [2]
//       86     2  text      OldSector              [28; 28 writes it]
//       88     2  text      OldIndustry            [29; 29 writes it]
//       90     6  text      Exchange               [3]
//       96     8  date      SwitchCvfStartDate     [26]
//      104     2  text      Cvf                    [5]
//      106     2  text      PreSwitchCvf           [27]
//      108     8  date      StartDate              [18, 75]
//      116     8  date      LastDate               [23]
//      124     2  text      OptionCvf              [21]
//      126     1  text      OptionDivide           [20]
//      127     1  text      HasFundamentals        [49]
//      128     3  text      Currency               the exchange's when blank [17]
//      131     2  text      OptionDividePlus       [15]
//      133     1  -         not interpreted
//      134     4  float32   EarningsPerShare       [34]
//      138     8  -         not interpreted
//      146     4  float32   InstitutionalHolders   [37]
//      150     4  float32   Beta                   [38]
//      154     4  float32   RevenueGrowth          [39]
//      158     4  float32   PegRatio               [46]
//      162     4  float32   DividendGrowth         [41]
//      166     8  date      OptionStartDate        [24]
//      174     4  float32   DividendYield          [44]
//      178     4  float32   Ebitda                 [45]
//      182     4  float32   OperatingCashFlow      [47]
//      186     4  float32   DividendsPerShare      [48]
//      190     4  float32   PriceEarnings          [50]
//      194     4  float32   EarningsOneQuarterAgo  [51]
//      198     4  float32   EarningsTwoQuartersAgo [52]
//      202     4  float32   PriceToBook            [54]
//      206     4  float32   PriceToSales           [53]
//      210     4  float32   EarningsLastYear       [55]
//      214     4  float32   PriceEarningsToGrowth  [40]
//      218     4  float32   TradingRangeBreakout   [60]
//      222     4  float32   BollingerBreakout      [61]
//      226     4  int32     PutCallScaleFactor     [64]
//      230     4  int32     LastVolume             [83]
//      234     4  int32     LatestClose            in points of the conversion factor [36, 79, 80]
//      238     4  int32     PreviousClose          in points [79]
//      242     8  float64   SharesOutstanding      [35 in thousands]
//      250     4  text      ExchangeDetail         the exchange detail key [84]
//      254     4  float32   EnterpriseValue        in millions [85]
//      258     2  -         not interpreted
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "Util/Endian.h"

// The bytes of a stock record that are read and written (a record may be longer).
constexpr int kStockRecordSize = 260;

enum class StockField : uint8_t {
    Status,
    Unused1,
    ShortSymbol,
    Name,
    EtfSectorCode,
    NewSector,
    NewIndustry,
    Category,
    Unused62,
    Symbol,
    OldSector,
    OldIndustry,
    Exchange,
    SwitchCvfStartDate,
    Cvf,
    PreSwitchCvf,
    StartDate,
    LastDate,
    OptionCvf,
    OptionDivide,
    HasFundamentals,
    Currency,
    OptionDividePlus,
    Unused133,
    EarningsPerShare,
    Unused138,
    InstitutionalHolders,
    Beta,
    RevenueGrowth,
    PegRatio,
    DividendGrowth,
    OptionStartDate,
    DividendYield,
    Ebitda,
    OperatingCashFlow,
    DividendsPerShare,
    PriceEarnings,
    EarningsOneQuarterAgo,
    EarningsTwoQuartersAgo,
    PriceToBook,
    PriceToSales,
    EarningsLastYear,
    PriceEarningsToGrowth,
    TradingRangeBreakout,
    BollingerBreakout,
    PutCallScaleFactor,
    LastVolume,
    LatestClose,
    PreviousClose,
    SharesOutstanding,
    ExchangeDetail,
    EnterpriseValue,
    Unused258,
    Count
};

enum class StockForm : uint8_t { Unused, Character, Text, Date, Int32, Float32, Float64 };

struct StockFieldPlace {
    StockField field;
    int offset;
    int width;
    StockForm form;
};

// Every byte of the record, field by field in the order of their offsets.
inline constexpr StockFieldPlace kStockRecordLayout[] = {
    {StockField::Status, 0, 1, StockForm::Character},
    {StockField::Unused1, 1, 1, StockForm::Unused},
    {StockField::ShortSymbol, 2, 8, StockForm::Text},
    {StockField::Name, 10, 40, StockForm::Text},
    {StockField::EtfSectorCode, 50, 2, StockForm::Text},
    {StockField::NewSector, 52, 3, StockForm::Text},
    {StockField::NewIndustry, 55, 3, StockForm::Text},
    {StockField::Category, 58, 4, StockForm::Text},
    {StockField::Unused62, 62, 4, StockForm::Unused},
    {StockField::Symbol, 66, 20, StockForm::Text},
    {StockField::OldSector, 86, 2, StockForm::Text},
    {StockField::OldIndustry, 88, 2, StockForm::Text},
    {StockField::Exchange, 90, 6, StockForm::Text},
    {StockField::SwitchCvfStartDate, 96, 8, StockForm::Date},
    {StockField::Cvf, 104, 2, StockForm::Text},
    {StockField::PreSwitchCvf, 106, 2, StockForm::Text},
    {StockField::StartDate, 108, 8, StockForm::Date},
    {StockField::LastDate, 116, 8, StockForm::Date},
    {StockField::OptionCvf, 124, 2, StockForm::Text},
    {StockField::OptionDivide, 126, 1, StockForm::Text},
    {StockField::HasFundamentals, 127, 1, StockForm::Text},
    {StockField::Currency, 128, 3, StockForm::Text},
    {StockField::OptionDividePlus, 131, 2, StockForm::Text},
    {StockField::Unused133, 133, 1, StockForm::Unused},
    {StockField::EarningsPerShare, 134, 4, StockForm::Float32},
    {StockField::Unused138, 138, 8, StockForm::Unused},
    {StockField::InstitutionalHolders, 146, 4, StockForm::Float32},
    {StockField::Beta, 150, 4, StockForm::Float32},
    {StockField::RevenueGrowth, 154, 4, StockForm::Float32},
    {StockField::PegRatio, 158, 4, StockForm::Float32},
    {StockField::DividendGrowth, 162, 4, StockForm::Float32},
    {StockField::OptionStartDate, 166, 8, StockForm::Date},
    {StockField::DividendYield, 174, 4, StockForm::Float32},
    {StockField::Ebitda, 178, 4, StockForm::Float32},
    {StockField::OperatingCashFlow, 182, 4, StockForm::Float32},
    {StockField::DividendsPerShare, 186, 4, StockForm::Float32},
    {StockField::PriceEarnings, 190, 4, StockForm::Float32},
    {StockField::EarningsOneQuarterAgo, 194, 4, StockForm::Float32},
    {StockField::EarningsTwoQuartersAgo, 198, 4, StockForm::Float32},
    {StockField::PriceToBook, 202, 4, StockForm::Float32},
    {StockField::PriceToSales, 206, 4, StockForm::Float32},
    {StockField::EarningsLastYear, 210, 4, StockForm::Float32},
    {StockField::PriceEarningsToGrowth, 214, 4, StockForm::Float32},
    {StockField::TradingRangeBreakout, 218, 4, StockForm::Float32},
    {StockField::BollingerBreakout, 222, 4, StockForm::Float32},
    {StockField::PutCallScaleFactor, 226, 4, StockForm::Int32},
    {StockField::LastVolume, 230, 4, StockForm::Int32},
    {StockField::LatestClose, 234, 4, StockForm::Int32},
    {StockField::PreviousClose, 238, 4, StockForm::Int32},
    {StockField::SharesOutstanding, 242, 8, StockForm::Float64},
    {StockField::ExchangeDetail, 250, 4, StockForm::Text},
    {StockField::EnterpriseValue, 254, 4, StockForm::Float32},
    {StockField::Unused258, 258, 2, StockForm::Unused},
};

namespace stock_record {

constexpr const StockFieldPlace& PlaceOf(StockField field) {
    return kStockRecordLayout[static_cast<size_t>(field)];
}
constexpr int OffsetOf(StockField field) {
    return PlaceOf(field).offset;
}
constexpr int WidthOf(StockField field) {
    return PlaceOf(field).width;
}
constexpr StockForm FormOf(StockField field) {
    return PlaceOf(field).form;
}

// The table holds each field once, in the order of the enumeration; each field starts where the
// one before it ends (no overlaps, no gaps), the binary forms have their widths, and the last
// field ends with the record.
constexpr bool LayoutIsWhole() {
    int end = 0;
    for (size_t i = 0; i < std::size(kStockRecordLayout); ++i) {
        const StockFieldPlace& p = kStockRecordLayout[i];
        if (static_cast<size_t>(p.field) != i || p.offset != end || p.width <= 0) return false;
        const StockForm f = p.form;
        if ((f == StockForm::Int32 || f == StockForm::Float32) && p.width != 4) return false;
        if ((f == StockForm::Float64 || f == StockForm::Date) && p.width != 8) return false;
        if (f == StockForm::Character && p.width != 1) return false;
        end = p.offset + p.width;
    }
    return end == kStockRecordSize;
}
static_assert(std::size(kStockRecordLayout) == static_cast<size_t>(StockField::Count),
              "every stock field has its place");
static_assert(LayoutIsWhole(), "the stock record's fields tile its 260 bytes in order");

inline const char* At(const char* record, StockField field) {
    return record + OffsetOf(field);
}
inline char* At(char* record, StockField field) {
    return record + OffsetOf(field);
}

// The status: 'A' active, 'F' free (no market), any other character an inactive market.
inline char StatusOf(const char* record) {
    return *At(record, StockField::Status);
}
inline void SetStatus(char* record, char status) {
    *At(record, StockField::Status) = status;
}

// A binary field is unset when its first four bytes are blanks.
inline bool IsBlank4(const char* p) {
    return std::memcmp(p, "    ", 4) == 0;
}
inline bool IsUnset(const char* record, StockField field) {
    return IsBlank4(At(record, field));
}
inline void Unset(char* record, StockField field) {
    std::memset(At(record, field), ' ', static_cast<size_t>(WidthOf(field)));
}

// The binary fields are little-endian, read and written in place at their offsets (no
// alignment); each reads or writes exactly its width within the record.
inline int32_t GetInt32(const char* record, StockField field) {
    return endian::LoadLittle<int32_t>(At(record, field));
}
inline void PutInt32(char* record, StockField field, int32_t value) {
    endian::StoreLittle<int32_t>(At(record, field), value);
}
inline float GetFloat32(const char* record, StockField field) {
    return endian::LoadLittleFloat(At(record, field));
}
inline void PutFloat32(char* record, StockField field, float value) {
    endian::StoreLittleFloat(At(record, field), value);
}
inline double GetFloat64(const char* record, StockField field) {
    return endian::LoadLittleDouble(At(record, field));
}
inline void PutFloat64(char* record, StockField field, double value) {
    endian::StoreLittleDouble(At(record, field), value);
}

// A text field: the text cut to the field's width, padded with blanks.
inline void StoreText(char* p, int width, std::string_view text) {
    const size_t room = static_cast<size_t>(width);
    std::memset(p, ' ', room);
    std::memcpy(p, text.data(), text.size() < room ? text.size() : room);
}
inline void PutText(char* record, StockField field, std::string_view text) {
    StoreText(At(record, field), WidthOf(field), text);
}

// Record 0 of the file, the header: int16 version at offset 0, int16 record length at offset 2,
// blanks after.
constexpr int16_t kFileVersion = 101;
constexpr int kHeaderVersionAt = 0, kHeaderLengthAt = 2;

inline int16_t HeaderVersion(const char* header) {
    return endian::LoadLittle<int16_t>(header + kHeaderVersionAt);
}
inline int16_t HeaderRecordLength(const char* header) {
    return endian::LoadLittle<int16_t>(header + kHeaderLengthAt);
}
// Writes the version and the record length; the caller has blanked the rest.
inline void PutHeader(char* header, int version, int recordLength) {
    endian::StoreLittle<int16_t>(header + kHeaderVersionAt, static_cast<int16_t>(version));
    endian::StoreLittle<int16_t>(header + kHeaderLengthAt, static_cast<int16_t>(recordLength));
}

} // namespace stock_record
