#pragma once
// The factsheet's fields by number. The numbers are what is stored: tarnwick.ini's column layouts
// and sort orders, the definition files and every CDbFact::GetFact / SetFact call name a field by
// them, so an enumerator's value never changes. The names follow the field titles
// (CDbFact::FieldTitle); 10 and 16 have no title.

namespace fact {

enum Field : int {
    Blank = 0,
    QrxNumber = 1,
    Symbol = 2,
    Exchange = 3,
    Name = 4,
    Cvf = 5,
    Units = 6,
    ContractSize = 7,
    PointValue = 8,
    ActiveMonths = 9,
    Untitled10 = 10,
    MinTick = 11,
    PrevQrxNum = 12,
    NewQrxNumStartDate = 13,
    TwoCharSymbol = 14,
    OptDivPlus = 15,
    Untitled16 = 16,
    Currency = 17,
    FuturesStartDate = 18, // on the stock side: the start date, as 75
    VolOiCurrent = 19,
    OptDivide = 20,
    OptCvf = 21,
    StockStatus = 22,
    LastDate = 23,
    OptionStartDate = 24,
    StrikeDivideOverride = 25,
    SwitchCvfStartDate = 26,
    PreSwitchCvf = 27,
    Sector = 28,
    Industry = 29,
    HasOnlyCash = 30,
    MarketType = 31,
    ForeignKeyType = 32, // on the stock side: an ETF's sector code
    CusipOrOther = 33,
    EarningsPerShare = 34,
    SharesOut = 35,
    MarketCap = 36,
    InstitutionalHolders = 37,
    StockBeta = 38,
    QtrlyRevenueGrowth = 39,
    PeToGrowth = 40,
    DividendGrowth = 41,
    SameAsForSecurityCounting = 42,
    VOiCurrentDay = 43,
    DividendYield = 44,
    Ebitda = 45,
    PegRatio = 46,
    OperatingCashFlow = 47,
    DividendsPerShare = 48,
    HasStockFundamentalData = 49,
    PeRatio = 50,
    EpsOneQtrAgo = 51,
    EpsTwoQtrAgo = 52,
    PriceToSales = 53,
    PriceToBook = 54,
    EpsTotalLastYear = 55,
    AvgVolumeYear = 56,
    MetastockShortName = 57,
    ContractSizeAsNumber = 58,
    VolOiCurrentKind = 59, // titled "Vol/OI Current" like 19
    TradingRangeBreakout = 60,
    BollingerBreakout = 61,
    TradingHours = 62,
    MinTickOfClose = 63,
    PutCallScaleFactor = 64,
    ExpiringDydm1 = 65,
    ExpiringDate1 = 66,
    ExpiringDydm2 = 67,
    ExpiringDate2 = 68,
    ExpiringDydm3 = 69,
    ExpiringDate3 = 70,
    ExpiringDydm4 = 71,
    ExpiringDate4 = 72,
    DeliverablesInactive = 73,
    OptionsInactive = 74,
    StartDate = 75,
    CashStartDate = 76,
    PitTradedQrxNum = 77,
    ExchSymbol = 78,
    PercentChange = 79,
    LastClose = 80,
    FuturesCategory = 81,
    CloseFieldType = 82,
    LastVolume = 83,
    ExchangeDetail = 84,
    EnterpriseValue = 85,
    Category = 86,
    NewSector = 87,
    NewIndustryGroup = 88,
    Unknown = 89,
    FieldCount = 90,
};

// The cells whose texts come from the latest prices (the price history's last days) when the
// IncludeLastPrice setting is on, on either side: the last date, the change and the last close.
constexpr bool IsLatestPriceCell(int field) {
    return field == LastDate || field == PercentChange || field == LastClose;
}

// The column-menu items enabled only while IncludeLastPrice is on. The sets differ from the cells'
// on the stock side: a stock's last date is the factsheet's own (its cell shows the stored date
// either way), so that item is always enabled, while the stock record's last volume is stored with
// its latest closes and goes with them. The commodity sets hold no last volume.
constexpr bool IsLatestPriceMenuItem(int field, bool stockSide) {
    if (stockSide) return field == LastVolume || field == PercentChange || field == LastClose;
    return field == LastDate || field == PercentChange || field == LastClose;
}

} // namespace fact
