// Price files whose damage the reader can tell from the file itself: day records that do not end
// where the manifest begins, a tail or last absolute record at or behind the manifest, a tail record
// with nothing behind it, days that do not follow each other. Streaming forward and the scan of the
// first and last day each refuse them with the price-file error naming the file; the sound file
// they were made from reads as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PriceFixtures.h"
#include "Util/Errors.h"

using namespace pricefixture;

namespace {

class DamagedPriceFile : public testing::Test {
protected:
    void SetUp() override { suite_.StartSettings(); }
    TempSuite suite_;
};

struct Damage {
    std::string what;
    std::function<void(std::string& bytes, const pricefile::Header& h)> apply;
};

void PutHeaderInt(std::string& bytes, const char* field, int32_t value) {
    uint8_t word[4];
    pricefile::PutInt32(word, value);
    bytes.replace(pricefile::HeaderFieldAt(field), 4, reinterpret_cast<const char*>(word), 4);
}

std::vector<Damage> Damages() {
    auto header = [](const char* field, std::function<int32_t(const pricefile::Header&)> value) {
        return
            [field, value](std::string& b, const pricefile::Header& h) { PutHeaderInt(b, field, value(h)); };
    };
    return {
        {"zero bytes from the tail record to the manifest",
         [](std::string& b, const pricefile::Header& h) {
             b.replace(h.TailRecordOffset, h.ManifestOffset - h.TailRecordOffset,
                       std::string(h.ManifestOffset - h.TailRecordOffset, '\0'));
         }},
        {"0xff bytes from the tail record to the manifest",
         [](std::string& b, const pricefile::Header& h) {
             b.replace(h.TailRecordOffset, h.ManifestOffset - h.TailRecordOffset,
                       std::string(h.ManifestOffset - h.TailRecordOffset, '\xff'));
         }},
        {"cut one byte before the manifest",
         [](std::string& b, const pricefile::Header& h) { b.resize(h.ManifestOffset - 1); }},
        {"tail pointer at the first record", header("TailRecordOffset", [](auto&) { return 420; })},
        {"tail pointer at the last record",
         header("TailRecordOffset", [](auto& h) { return h.LastAbsoluteOffset; })},
        {"manifest pointer at the tail record",
         header("ManifestOffset", [](auto& h) { return h.TailRecordOffset; })},
        {"manifest pointer inside the last record",
         header("ManifestOffset", [](auto& h) { return h.ManifestOffset - 5; })},
        {"manifest pointer one byte late",
         header("ManifestOffset", [](auto& h) { return h.ManifestOffset + 1; })},
        {"last absolute pointer at the manifest",
         header("LastAbsoluteOffset", [](auto& h) { return h.ManifestOffset; })},
    };
}

// What an operation gave: "read" or the price-file error's message.
std::string Outcome(const std::function<void()>& op) {
    try {
        op();
        return "read";
    } catch (const ScddDataStreamWithManifest::DBCorruptOrMissingError& e) {
        return e.Message().str();
    }
}

// The message names the file as this system opened it: '/' separators, and each folder and the
// name as they are spelled on disk, also when the files were copied from Windows in another case.
TEST_F(DamagedPriceFile, StreamAndScanRefuseEachDamageNamingTheFile) {
    const MarketIdType id(17, 0, 0);
    const std::vector<StoredDay> days = FuturesHistory(20240101, 20240331);
    for (const char* onDisk : {"archives/C/N/00000017.db", "archives/c/n/00000017.DB"})
        for (int behind : {1, 2})
            for (bool mapped : {false, true}) {
                std::error_code ec;
                std::filesystem::remove_all(suite_.Path("archives/C"), ec);
                std::filesystem::remove_all(suite_.Path("archives/c"), ec);
                const std::string path = suite_.SuiteDir() + onDisk;
                PriceFileOptions options;
                options.daysBehindTail = behind;
                const std::string good = EncodePriceFile(days, id, options);
                pricefile::Header h;
                pricefile::DecodeHeader(reinterpret_cast<const uint8_t*>(good.data()), h);
                ASSERT_LT(h.TailRecordOffset, h.LastAbsoluteOffset) << "the last day is an absolute record";
                TCompressedDBFile file;
                auto forward = [&] {
                    file.SetMarketFile(id, 0);
                    file.MapWhenStreaming = mapped;
                    std::vector<StoredDay> got;
                    while (file.FetchNextDay())
                        got.push_back(file.CurrentDay());
                    return got;
                };
                auto scan = [&] {
                    file.SetMarketFile(id, 0);
                    int32_t first = 0, last = 0;
                    StoredDay lastDay, prevDay;
                    ASSERT_TRUE(file.ScanFirstAndLastDay(first, last, lastDay, prevDay));
                    EXPECT_EQ(first, days.front().date);
                    EXPECT_EQ(last, days.back().date);
                    EXPECT_TRUE(SameDay(lastDay, days.back()));
                    EXPECT_TRUE(SameDay(prevDay, days[days.size() - 2]));
                };

                ::WritePriceFile(path, good);
                const std::vector<StoredDay> got = forward();
                ASSERT_EQ(got.size(), days.size());
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_TRUE(SameDay(got[i], days[i])) << i;
                scan();

                for (const Damage& d : Damages()) {
                    SCOPED_TRACE(d.what + ", " + std::to_string(behind) + " behind the tail" +
                                 (mapped ? ", mapped, " : ", plain reads, ") + onDisk);
                    std::string bytes = good;
                    d.apply(bytes, h);
                    ::WritePriceFile(path, bytes);
                    EXPECT_EQ(Outcome([&] { forward(); }), "File corrupt: " + path);
                    EXPECT_EQ(Outcome(scan), "File corrupt: " + path);
                }
            }
}

} // namespace
