#include "FoldedStockNames.h"

#include <algorithm>

#include "Util/Assert.h"
#include "Util/Text.h"
#include "factsheetdb/FactsheetEnv.h"

void FoldedStockNames::Check(const CDbFact& db) {
    const std::string path = factsheet_env::SuitePath(db.SuiteFolder, "archives\\sdbfact2.adm");
    const platform::FileIdentity now = platform::FileIdentity::Of(path);
    if (held_ > 0 && path_ == path && read_.Trusts(now)) return;
    Drop();
    path_ = path;
    // The names are read after this: they are trusted later only if the file had settled by now.
    read_ = {now, platform::RealTimeNs()};
}

std::string_view FoldedStockNames::Of(CDbFact& db, int number) {
    KOVA_ASSERT(number >= 1000);
    const size_t k = static_cast<size_t>(number - 1000);
    if (k >= slots_.size()) slots_.resize(std::max(k + 1, static_cast<size_t>(db.NumberOfStocks())));
    Slot& slot = slots_[k];
    if (!slot.held) {
        StockRowRecord row;
        row.number = number;
        slot.start = text_.size();
        db.AppendStockName(text_, row);
        for (size_t i = slot.start; i < text_.size(); ++i)
            text_[i] = FoldChar(text_[i]);
        slot.length = static_cast<uint32_t>(text_.size() - slot.start);
        slot.held = true;
        ++held_;
    }
    return std::string_view(text_).substr(slot.start, slot.length);
}

void FoldedStockNames::Drop() {
    std::vector<Slot>().swap(slots_);
    std::string().swap(text_);
    held_ = 0;
    path_.clear();
    read_ = {};
}
