// How the compressed price-file reader reaches the file's bytes and finds the contracts of the day
// before: a file read whole, through a small window or from a mapping gives the same days and the
// same errors; a small file costs one read; the look-up of the day before answers as FindContract
// (the first contract with the keys), and a day's cost grows with its contracts, not their square.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PriceFixtures.h"
#include "cdbio/BitReader.h"
#include "platform/Files.h"

using namespace pricefixture;

namespace {

class Reading : public testing::Test {
protected:
    void SetUp() override { suite_.StartSettings(); }

    std::string Write(const MarketIdType& id, const std::string& bytes) {
        const std::string path = pricefile::PriceFilePath(CString(suite_.SuiteDir()), id, false).str();
        ::WritePriceFile(path, bytes);
        return path;
    }

    TempSuite suite_;
};

// Everything one way of reading tells about a file: the days forward, forward from a date, the
// scan and the manifest, each as text, or the error that ended it.
struct Reader {
    int64_t window;
    bool mapped;
};

std::string Run(TCompressedDBFile& file, const MarketIdType& id, const Reader& how,
                const std::function<std::string()>& op) {
    file.SetMarketFile(id, 0);
    file.PlainReadWindow = how.window;
    file.MapWhenStreaming = how.mapped;
    try {
        return op();
    } catch (const ScddDataStreamWithManifest::DBCorruptOrMissingError& e) {
        return "price-file error: " + e.Message().str();
    } catch (const EErrort& e) {
        return "error: " + e.Message().str();
    }
}

std::string Everything(const MarketIdType& id, const Reader& how, int32_t seekDate) {
    TCompressedDBFile file;
    auto forward = [&] {
        std::string text;
        while (file.FetchNextDay())
            text += Describe(file.CurrentDay()) + "\n";
        return text;
    };
    std::string out = "forward:\n" + Run(file, id, how, forward);
    out += "from " + std::to_string(seekDate) + ":\n" + Run(file, id, how, [&] {
               file.SeekToDate(seekDate);
               return forward();
           });
    out += "scan:\n" + Run(file, id, how, [&] {
               int32_t first = 0, last = 0;
               StoredDay lastDay, prevDay;
               const bool read = file.ScanFirstAndLastDay(first, last, lastDay, prevDay);
               return std::to_string(read) + " " + std::to_string(first) + " " + std::to_string(last) + "\n" +
                      Describe(lastDay) + "\n" + Describe(prevDay) + "\n";
           });
    out += "manifest:\n" + Run(file, id, how, [&] {
               file.ReadManifest();
               std::string text;
               for (int i = 0; i < file.Manifest.GetCount(); ++i) {
                   const ManifestRec& m = file.Manifest[i];
                   text += std::to_string(m.FirstKey) + "/" + std::to_string(m.SecondKey) + " " +
                           std::to_string(m.FirstDay) + "-" + std::to_string(m.LastDay) + " " +
                           std::to_string(m.Fifth) + "\n";
               }
               return text;
           });
    return out;
}

TEST_F(Reading, WholeWindowedAndMappedReadsGiveTheSameDaysAndErrors) {
    // Windows smaller than a record, than the header, of a few records, and the whole file.
    const Reader ways[] = {{1, false}, {16, false}, {421, false}, {2000, false}, {65536, false}};
    const Reader reference = {65536, true};
    const MarketIdType futures(17, 0, 0), options(9, 0, 1);
    PriceFileOptions relative;
    relative.relativeBehindTail = true;
    relative.daysBehindTail = 2;
    const std::string sound[] = {
        EncodePriceFile(FuturesHistory(20231215, 20240415), futures),
        EncodePriceFile(FuturesHistory(20231215, 20240415), futures, relative),
        EncodePriceFile(OptionHistory(20240101, 20240305), options),
    };
    struct File {
        std::string what;
        MarketIdType id;
        std::string bytes;
    };
    std::vector<File> files;
    for (size_t k = 0; k < std::size(sound); ++k) {
        const MarketIdType id = k == 2 ? options : futures;
        files.push_back({"file " + std::to_string(k), id, sound[k]});
        // Cut short anywhere, and with a byte changed here and there.
        for (size_t at = 0; at < sound[k].size(); at += 97)
            files.push_back(
                {"file " + std::to_string(k) + " cut at " + std::to_string(at), id, sound[k].substr(0, at)});
        for (size_t at = 3; at < sound[k].size(); at += 131) {
            std::string changed = sound[k];
            changed[at] = static_cast<char>(changed[at] ^ 0x5A);
            files.push_back({"file " + std::to_string(k) + " changed at " + std::to_string(at), id, changed});
        }
    }
    int errors = 0;
    for (const File& f : files) {
        Write(f.id, f.bytes);
        const std::string want = Everything(f.id, reference, 20240207);
        if (want.find("error") != std::string::npos) ++errors;
        for (const Reader& how : ways)
            ASSERT_EQ(Everything(f.id, how, 20240207), want)
                << f.what << ", window " << how.window << (how.mapped ? ", mapped" : "");
    }
    EXPECT_GT(errors, static_cast<int>(files.size()) / 4) << "the damaged files are refused, some of them";
}

// Read system calls of this process so far (reads of every kind, as the kernel counts them).
int64_t ReadCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    ADD_FAILURE() << "no read count in /proc/self/io";
    return -1;
}

TEST_F(Reading, ASmallFileIsReadWholeWithOneRead) {
    const std::string small = EncodePriceFile(FuturesHistory(20240101, 20241231), {1, 0, 0});
    const std::string large = EncodePriceFile(FuturesHistory(20050103, 20241231), {2, 0, 0});
    ASSERT_LT(small.size(), 65536u);
    ASSERT_GT(large.size(), 65536u);
    Write({1, 0, 0}, small);
    Write({2, 0, 0}, large);
    Pools pools;
    StoredDay lastDay, prevDay;
    auto readsOf = [&](const MarketIdType& id, const std::function<void(TCompressedDBFile&)>& op) {
        TRecyclerAutoPtr<TCompressedDBFile> file;
        file.Hold(TCompressedDBFile::Recycler->Take());
        file->SetMarketFile(id, 0);
        // Reading the count reads too: what two readings in a row take is not the reader's.
        const int64_t first = ReadCalls();
        const int64_t before = ReadCalls();
        const int64_t idle = before - first;
        op(*file.get());
        return ReadCalls() - before - idle;
    };
    auto scan = [&](TCompressedDBFile& file) {
        int32_t first = 0, last = 0;
        ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
        EXPECT_EQ(last, 20241231);
    };
    auto manifest = [](TCompressedDBFile& file) {
        file.ReadManifest();
        EXPECT_GT(file.Manifest.GetCount(), 0);
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readsOf({1, 0, 0}, scan), 1) << "the scan of a small file";
        EXPECT_EQ(readsOf({1, 0, 0}, manifest), 1) << "the manifest of a small file";
    }
    // A large file: the window at its start (the header and the first day), the one at its end.
    EXPECT_EQ(readsOf({2, 0, 0}, scan), 2) << "the scan of a large file";
    EXPECT_EQ(readsOf({2, 0, 0}, manifest), 2) << "the manifest of a large file";
}

TEST_F(Reading, BitsOfEveryWidthAreTheFilesBitsThroughEveryWindowAndAView) {
    // 600 bytes of a fixed pattern, and the file's bit i (the most significant of each byte first).
    std::string bytes(600, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const std::string path = suite_.Path("bits.bin");
    ASSERT_EQ(platform::ReplaceFileContent(path, bytes), 0);
    const auto bit = [&](int64_t i) {
        return (static_cast<uint8_t>(bytes[size_t(i / 8)]) >> (7 - i % 8)) & 1u;
    };
    // Windows of a byte, of a few bytes (reads across their ends), of the whole file, and a view.
    const Reader ways[] = {{1, false}, {3, false}, {16, false}, {65536, false}, {65536, true}};
    for (const Reader& how : ways) {
        SCOPED_TRACE(testing::Message() << "window " << how.window << (how.mapped ? ", mapped" : ""));
        platform::File file;
        ASSERT_TRUE(file.Open(path, platform::Access::Read, platform::Disposition::OpenExisting));
        std::vector<uint8_t> buffer;
        TBitReader reader(file, MarketIdType(1, 0, 0), CString(path), how.mapped, buffer, how.window);
        ASSERT_EQ(reader.FileSize(), 600);
        int64_t at = 0; // the next bit
        for (int step = 0; step < 2000; ++step) {
            // Widths 0 to 32, and now and then one outside them (a damaged header's): above 32 its
            // last 32 bits, below 0 nothing (no bit read, 0), whether in the partly read byte, within
            // the eight bytes ahead or near the end.
            const int n = step % 61 == 60 ? 40 : step % 23 == 22 ? -1 - step % 3 * 20 : step * 7 % 33;
            if (at + n > 600 * 8) break;
            uint64_t want = 0;
            for (int k = 0; k < n; ++k)
                want = want << 1 | bit(at + k);
            ASSERT_EQ(reader.ReadBits(n), static_cast<uint32_t>(want)) << "step " << step << ", bit " << at;
            at += std::max(n, 0);
            ASSERT_EQ(reader.Position(), (at + 7) / 8) << "step " << step;
            if (step % 50 == 49) { // the rest of a partly read byte dropped
                reader.DropPartial();
                at = (at + 7) / 8 * 8;
            }
            if (step % 97 == 96) { // a seek back
                at = at / 8 / 2 * 8;
                reader.SeekTo(at / 8);
            }
        }
        reader.SeekTo(599);
        EXPECT_EQ(reader.ReadBits(8), static_cast<uint8_t>(bytes[599]));
        EXPECT_THROW(reader.ReadBits(1), ScddDataStreamWithManifest::DBCorruptOrMissingError)
            << "past the end";
        reader.SeekTo(598);
        EXPECT_THROW(reader.ReadBits(17), ScddDataStreamWithManifest::DBCorruptOrMissingError)
            << "a read that runs past the end";
    }
}

// FindContract's answer for every key of the day and keys it lacks.
void ExpectIndexAnswersAsFindContract(const StoredDay& day, const std::string& what) {
    DayKeyIndex index;
    index.Build(day);
    std::vector<std::pair<int32_t, int32_t>> keys = {{0, 0}, {54, 0}, {999999, 0}, {202403, -1}};
    for (int j = 0; j < day.count; ++j) {
        keys.emplace_back(day.records[j].firstKey, day.records[j].secondKey);
        keys.emplace_back(day.records[j].firstKey, day.records[j].secondKey + 1);
        keys.emplace_back(day.records[j].firstKey + 1, day.records[j].secondKey);
    }
    for (const auto& [first, second] : keys)
        EXPECT_EQ(index.Find(first, second), day.FindContract(first, second))
            << what << ": keys " << first << "/" << second;
}

TEST(DayKeys, LookUpsAnswerAsFindContractFirstMatchFirst) {
    auto day = [](const std::vector<std::pair<int32_t, int32_t>>& keys) {
        std::vector<SingleContractDataDayCore> contracts;
        int close = 100;
        for (const auto& [first, second] : keys)
            contracts.push_back(Contract(first, second, 1, 1, 1, close++, 1, 1));
        return Day(20240102, contracts);
    };
    const struct {
        const char* what;
        StoredDay day;
    } cases[] = {
        {"empty", day({})},
        {"in order", day({{54, 0}, {202403, 4900}, {202403, 5000}, {202406, 0}, {202406, 4900}})},
        {"a key twice in a row", day({{202403, 4900}, {202403, 5000}, {202403, 5000}, {202406, 0}})},
        {"a key twice apart", day({{202403, 5000}, {202406, 0}, {202403, 5000}, {202409, 0}})},
        {"falling", day({{202409, 0}, {202406, 5000}, {202406, 4900}, {202403, 0}, {54, 0}})},
        {"one contract", day({{202403, 0}})},
        {"three the same", day({{7, 0}, {7, 0}, {7, 0}})},
    };
    for (const auto& c : cases)
        ExpectIndexAnswersAsFindContract(c.day, c.what);
    // A day indexed again after it changed answers for its new contracts.
    StoredDay changing = day({{202403, 0}, {202406, 0}});
    DayKeyIndex index;
    index.Build(changing);
    EXPECT_EQ(index.Find(202406, 0), 1);
    changing = day({{202406, 0}, {202403, 0}, {202406, 0}});
    index.Build(changing);
    EXPECT_EQ(index.Find(202406, 0), 0);
    EXPECT_EQ(index.Find(202403, 0), 1);
}

TEST_F(Reading, TheDayBeforeIsMatchedAtItsFirstContractWithTheKeys) {
    // A damaged history: one option series twice in a day, days not in key order. The writer
    // stores each contract against the first one with its keys the day before, so the days read
    // back as written only when the reader matches the same one.
    const MarketIdType id(9, 0, 1);
    const std::vector<StoredDay> days = {
        Day(20240102, {Contract(202403, 5000, 100, 110, 90, 100, 10, 50),
                       Contract(202403, 5000, 200, 210, 190, 200, 20, 60),
                       Contract(202406, 4900, 300, 310, 290, 300, 30, 70)}),
        Day(20240103, {Contract(202406, 4900, 302, 312, 292, 301, 31, 71),
                       Contract(202403, 5000, 104, 114, 94, 105, 11, 51),
                       Contract(202403, 5000, 206, 216, 196, 207, 22, 62)}),
        Day(20240104, {Contract(202403, 5000, 108, 118, 98, 109, 12, 52),
                       Contract(202406, 4900, 306, 316, 296, 305, 32, 72),
                       Contract(202403, 5000, 210, 220, 200, 211, 23, 63)}),
        Day(20240105, {Contract(202403, 5000, 112, 122, 102, 113, 13, 53)}),
    };
    PriceFileOptions options;
    options.daysBehindTail = 1;
    options.relativeBehindTail = true;
    Write(id, EncodePriceFile(days, id, options));
    TCompressedDBFile file;
    file.SetMarketFile(id, 0);
    for (const StoredDay& want : days) {
        ASSERT_TRUE(file.FetchNextDay());
        EXPECT_TRUE(SameDay(file.CurrentDay(), want))
            << "got " << Describe(file.CurrentDay()) << "\nwant " << Describe(want);
    }
    EXPECT_FALSE(file.FetchNextDay());
    file.SetMarketFile(id, 0);
    int32_t first = 0, last = 0;
    StoredDay lastDay, prevDay;
    ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
    EXPECT_TRUE(SameDay(lastDay, days[3])) << Describe(lastDay);
}

// The processor time of reading an option file forward, per contract read (the least of three).
double SecondsPerContract(const MarketIdType& id, int contractsRead) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        TCompressedDBFile file;
        file.SetMarketFile(id, 0);
        timespec from{}, to{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &from);
        int read = 0;
        while (file.FetchNextDay())
            read += file.CurrentDay().count;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &to);
        EXPECT_EQ(read, contractsRead);
        best =
            std::min(best, static_cast<double>(to.tv_sec - from.tv_sec) + (to.tv_nsec - from.tv_nsec) * 1e-9);
    }
    return best / contractsRead;
}

TEST_F(Reading, ADaysCostGrowsWithItsContractsNotTheirSquare) {
    // Five days of one month: one absolute, four matched contract by contract against the day before.
    auto chain = [](int contracts) {
        std::vector<StoredDay> days;
        for (int32_t date : Weekdays(20240701, 20240705)) {
            std::vector<SingleContractDataDayCore> series;
            for (int k = 0; k < contracts; ++k)
                series.push_back(Contract(202412 + 100 * (k % 4), 1000 + 5 * (k / 4), 52, 56, 46,
                                          50 + date % 7 + k % 9, 10, 100, 48, 53));
            std::sort(series.begin(), series.end(), [](const auto& a, const auto& b) {
                return a.firstKey != b.firstKey ? a.firstKey < b.firstKey : a.secondKey < b.secondKey;
            });
            days.push_back(Day(date, series));
        }
        return days;
    };
    const MarketIdType few(100, 0, 1), many(4000, 0, 1);
    Write(few, EncodePriceFile(chain(100), few));
    Write(many, EncodePriceFile(chain(4000), many));
    const double perContractFew = SecondsPerContract(few, 5 * 100);
    const double perContractMany = SecondsPerContract(many, 5 * 4000);
    // Forty times the contracts: the same cost per contract, give or take the caches; a search
    // through the day before for every contract costs some ten times as much per contract.
    EXPECT_LT(perContractMany, 3 * perContractFew)
        << perContractFew * 1e9 << " ns a contract at 100 a day, " << perContractMany * 1e9 << " at 4,000";
}

} // namespace
