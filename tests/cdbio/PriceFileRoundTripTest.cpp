// Histories written by the program's writer with each of its choices read back: forward, from every
// date, the scan, and by one pooled reader taken from market to market.
#include <gtest/gtest.h>

#include "PriceFixtures.h"

using namespace pricefixture;

namespace {

// One combination of the writer's choices. The name goes into every failure message, since the
// same markets are checked under each combination.
struct Switches {
    std::string name;
    PriceFileOptions options;
};

// Crosses the three choices, 2 x 2 x 2, into eight combinations, so that a choice which breaks
// reading only together with another one is caught too.
std::vector<Switches> AllSwitches() {
    std::vector<Switches> all;
    for (int behind : {1, 2})
        for (bool relative : {false, true})
            for (bool extra : {false, true}) {
                Switches s;
                s.options.daysBehindTail = behind;
                s.options.relativeBehindTail = relative;
                // True at 3, 10, 17 and so on, a step of seven that does not line up with weeks of
                // five weekdays.
                if (extra) s.options.absoluteAt = [](int i) { return i % 7 == 3; };
                s.name = std::to_string(behind) + " behind" + (relative ? ", relative" : "") +
                         (extra ? ", extra absolute" : "");
                all.push_back(s);
            }
    return all;
}

// Reads on from wherever the reader stands, so the caller chooses the start with SetMarketFile or
// SeekToDate. Each day is copied out before the next fetch changes CurrentDay. An error thrown
// midway loses the days gathered so far.
std::vector<StoredDay> Fetched(TCompressedDBFile& file) {
    std::vector<StoredDay> days;
    while (file.FetchNextDay())
        days.push_back(file.CurrentDay());
    return days;
}

// The sizes are asserted first because the loop indexes both lists by the same i. A failed ASSERT
// leaves only this function, so a caller that must stop has to ask HasFatalFailure itself.
void ExpectSameDays(const std::vector<StoredDay>& got, const std::vector<StoredDay>& want,
                    const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(SameDay(got[i], want[i]))
            << what << " day " << i << "\n got " << Describe(got[i]) << "\nwant " << Describe(want[i]);
}

// gtest builds a new fixture object for each test, so each one writes its price files into a
// TempSuite of its own.
class RoundTrip : public testing::Test {
protected:
    void SetUp() override { suite_.StartSettings(); }
    TempSuite suite_;
};

TEST_F(RoundTrip, EverySwitchReadsBackForwardFromEveryDateAndByScan) {
    struct Market {
        MarketIdType id;
        std::vector<StoredDay> days;
    };
    // A third kind of market, with two contracts a day whose closes move differently: for 20240101
    // the remainders are 0 and 1, giving 1000 and 4999, and for 20240102 they are 1 and 2, giving
    // 1001 and 4998.
    std::vector<StoredDay> block;
    for (int32_t date : Weekdays(20240101, 20240331))
        block.push_back(Day(date, {Contract(3, 0, 990, 1010, 985, 1000 + date % 7, 500, 0),
                                   Contract(27, 0, 4990, 5010, 4985, 5000 - date % 5, 900, 0)}));
    const Market markets[] = {{{17, 0, 0}, FuturesHistory(20231215, 20240415)},
                              {{17, 0, 1}, OptionHistory(20240101, 20240305)},
                              {{5100, 1, 0}, block}};
    for (const Switches& s : AllSwitches())
        for (const Market& m : markets) {
            const std::string what =
                s.name + ", market " + std::to_string(m.id.number) + "/" + std::to_string(m.id.IsOption);
            WritePriceFile(suite_, m.id, m.days, s.options);
            TCompressedDBFile file;
            file.SetMarketFile(m.id, 0);
            ExpectSameDays(Fetched(file), m.days, what + ", forward");

            int32_t first = 0, last = 0;
            StoredDay lastDay, prevDay;
            // The forward pass has run to the end of the file, so the market is set again before
            // the scan, as it is before every seek below.
            file.SetMarketFile(m.id, 0);
            ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
            EXPECT_EQ(first, m.days.front().date) << what;
            EXPECT_EQ(last, m.days.back().date) << what;
            EXPECT_TRUE(SameDay(lastDay, m.days.back())) << what << "\n" << Describe(lastDay);
            // The scan hands back the last two days, so each history here needs at least two; all
            // three span several weeks.
            EXPECT_TRUE(SameDay(prevDay, m.days[m.days.size() - 2])) << what << "\n" << Describe(prevDay);

            // Every stored day serves once as the start, so seeks to the first day, to the last
            // and to days on both sides of an absolute one are all covered.
            for (size_t from = 0; from < m.days.size(); ++from) {
                file.SetMarketFile(m.id, 0);
                file.SeekToDate(m.days[from].date);
                std::vector<StoredDay> got;
                // A seek may land before the date asked for, so earlier days are dropped before
                // comparing. One that lands too late still fails, because the days it skipped are
                // missing from the list.
                for (const StoredDay& d : Fetched(file))
                    if (d.date >= m.days[from].date) got.push_back(d);
                const std::vector<StoredDay> want(m.days.begin() + static_cast<std::ptrdiff_t>(from),
                                                  m.days.end());
                ExpectSameDays(got, want, what + ", from " + std::to_string(m.days[from].date));
                // Stops at the first bad start date; otherwise one fault would be reported again
                // for nearly every later date, market and combination.
                if (HasFatalFailure()) return;
            }
        }
}

TEST_F(RoundTrip, PooledReaderAnswersAsAFreshOneAcrossMarkets) {
    const std::vector<StoredDay> futures = FuturesHistory(20240102, 20240301);
    const std::vector<StoredDay> options = OptionHistory(20240102, 20240220);
    PriceFileOptions relative;
    relative.relativeBehindTail = true;
    WritePriceFile(suite_, {17, 0, 0}, futures, relative);
    WritePriceFile(suite_, {9, 0, 1}, options, relative);

    // Put in place before the first Take, which goes through the Recycler pointer.
    Pools pools;
    TCompressedDBFile* reader = TCompressedDBFile::Recycler->Take();
    reader->SetMarketFile({17, 0, 0}, 0);
    // Stops after ten days, in the middle of the history, so the reader goes back to its pool with
    // a half-read futures file behind it.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(reader->FetchNextDay());
    reader->Reset();
    TCompressedDBFile::Recycler->GiveBack(reader);

    // GiveBack cleared the pointer, and the pool hands out the object returned last, so this is
    // the reader that just read futures. Anything it kept from them would show in the options
    // below.
    reader = TCompressedDBFile::Recycler->Take();
    reader->Reset();
    reader->SetMarketFile({9, 0, 1}, 0);
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    ASSERT_TRUE(reader->ScanFirstAndLastDay(first, last, lastDay, prevDay));
    EXPECT_TRUE(SameDay(lastDay, options.back())) << Describe(lastDay);
    EXPECT_TRUE(SameDay(prevDay, options[options.size() - 2])) << Describe(prevDay);
    reader->SetMarketFile({9, 0, 1}, 0);
    ExpectSameDays(Fetched(*reader), options, "options after futures");
    TCompressedDBFile::Recycler->GiveBack(reader);
}

// One pooled reader over files of other layouts in turns, and over files refused by their header,
// answers each as a fresh reader does: the layout it decoded for one file serves the next only
// where the descriptors are the same bytes.
TEST_F(RoundTrip, OneReaderAcrossLayoutsAnswersAsAFreshOne) {
    const MarketIdType futuresId(17, 0, 0), optionsId(9, 0, 1);
    const std::string futures = EncodePriceFile(FuturesHistory(20240102, 20240301), futuresId);
    const std::string options = EncodePriceFile(OptionHistory(20240102, 20240220), optionsId);
    std::string wide = futures; // a contract width above 32 bits
    // The widths begin 8 bytes into a descriptor, so this is the third width of contract
    // descriptor 1. At 40 it exceeds the limit of 32.
    wide[static_cast<size_t>(pricefile::ContractDescriptorAt(1) + 8 + 2)] = 40;
    std::string unfinished = futures;
    unfinished[static_cast<size_t>(pricefile::HeaderFieldAt("Incomplete"))] = 1;
    std::string otherWidths = futures; // a sound layout of other widths, which the days do not fit
    // The first width of the same descriptor. A value of 2 is within the limit of 32, so the width
    // check does not refuse this file.
    otherWidths[static_cast<size_t>(pricefile::ContractDescriptorAt(1) + 8)] = 2;
    // The order matters, as each file meets what the one before left in the pooled reader: a
    // change of layout and back, a refused header twice running, and sound files straight after
    // refused ones. The entries point at the strings above, and those addresses later tell sound
    // files from damaged ones.
    const struct {
        const char* what;
        const std::string* bytes;
        MarketIdType id;
    } files[] = {{"futures", &futures, futuresId},   {"options", &options, optionsId},
                 {"futures again", &futures, futuresId}, {"a wide width", &wide, futuresId},
                 {"a wide width again", &wide, futuresId}, {"futures after it", &futures, futuresId}, {"unfinished", &unfinished, futuresId},
                 {"other widths", &otherWidths, futuresId}, {"futures last", &futures, futuresId}};
    // Turns a scan and a forward read into one text, so two readers can be compared whether they
    // succeed or fail. The text is declared outside the try, so a scan that worked stays in it
    // when the forward read throws. Only the corrupt-or-missing error is written as "refused".
    const auto outcome = [](TCompressedDBFile& reader, const MarketIdType& id) {
        std::string out;
        try {
            reader.SetMarketFile(id, 0);
            int32_t first = 0, last = 0;
            StoredDay lastDay, prevDay;
            reader.ScanFirstAndLastDay(first, last, lastDay, prevDay);
            out = std::to_string(first) + "-" + std::to_string(last) + " " + Describe(lastDay) + " " +
                  Describe(prevDay) + ";";
            reader.SetMarketFile(id, 0);
            for (const StoredDay& d : Fetched(reader))
                out += " " + Describe(d);
        } catch (const ScddDataStreamWithManifest::DBCorruptOrMissingError& e) {
            out += " refused: " + e.Message().str();
        } catch (const std::exception& e) {
            out += std::string(" error: ") + e.what();
        }
        return out;
    };
    // Lives through the whole loop and carries its state from file to file, while the reader it is
    // compared with is built anew for each.
    TCompressedDBFile pooled;
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        ::WritePriceFile(pricefile::PriceFilePath(CString(suite_.SuiteDir()), f.id, false).str(), *f.bytes);
        TCompressedDBFile fresh;
        const std::string want = outcome(fresh, f.id);
        EXPECT_EQ(outcome(pooled, f.id), want);
        // Equal answers alone would also pass if both readers accepted a damaged file, so the
        // altered ones must be refused as well.
        if (f.bytes != &futures && f.bytes != &options) EXPECT_NE(want.find("refused"), std::string::npos) << want;
    }
}

TEST_F(RoundTrip, DeliveryFilterKeepsOneContract) {
    const std::vector<StoredDay> days = FuturesHistory(20240102, 20240430);
    WritePriceFile(suite_, {17, 0, 0}, days);
    TCompressedDBFile file;
    file.SetMarketFile({17, 0, 0}, 0);
    // Here Date holds a delivery month, matched against a contract's first key, and not a calendar
    // day.
    file.Date = 202406;
    std::vector<StoredDay> want;
    for (const StoredDay& d : days) {
        const int k = d.FindContract(202406, 0);
        if (k < 0) continue;
        want.push_back(Day(d.date, {d.records[k]}));
    }
    std::vector<StoredDay> got;
    // Days without the contract may come back empty. They are left out here as they are left out
    // of the expected list, so the test accepts either behaviour for them.
    for (const StoredDay& d : Fetched(file))
        if (d.count > 0) got.push_back(d);
    ExpectSameDays(got, want, "filter 202406");
}

TEST_F(RoundTrip, ValuesTheFormatCannotHoldAreRefused) {
    // The close is 2 to the power 28, or 268435456. The second case is a history with no days at
    // all.
    const std::vector<StoredDay> big = {Day(20240102, {Contract(202403, 0, 1, 1, 1, 0x10000000, 1, 1)})};
    EXPECT_THROW(EncodePriceFile(big, {17, 0, 0}), EErrort);
    EXPECT_THROW(EncodePriceFile({}, {17, 0, 0}), EErrort);
}

} // namespace

// The check for widths above 32 bits, against a plain look at each width: every byte value at every
// width position of a day descriptor and of a contract descriptor, used or blank.
TEST(PriceFileHeader, EveryWidthAbove32IsFoundAtItsDescriptor) {
    for (const bool day : {true, false})
        for (const bool blank : {false, true})
            for (int position = 0; position < 8; ++position)
                for (int value = 0; value < 256; ++value) {
                    // Built afresh for each value, so exactly one width differs from the standard
                    // header.
                    pricefile::Header h = pricefile::StandardHeader(false);
                    pricefile::FieldDescriptor& d = day ? h.day[1] : h.contract[3];
                    // Blanked before the width is set, so the descriptor is blank except for that
                    // one width, which must then be ignored.
                    if (blank) d = pricefile::FieldDescriptor{};
                    d.widths[static_cast<size_t>(position)] = static_cast<uint8_t>(value);
                    // The answer is the offset of the descriptor, not of the width, so it is the
                    // same for all eight positions. In a used descriptor 32 gives -1 and 33 gives
                    // the offset; in a blank one even 255 gives -1.
                    const int expected = value > 32 && !blank ? (day ? pricefile::DayDescriptorAt(1)
                                                                     : pricefile::ContractDescriptorAt(3))
                                                              : -1;
                    ASSERT_EQ(pricefile::OversizedWidthAt(h), expected)
                        << (day ? "day" : "contract") << (blank ? " blank" : "") << " position " << position
                        << " value " << value;
                }
}
