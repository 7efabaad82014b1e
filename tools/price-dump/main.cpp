// price-dump SUITE NUMBER [ISSTOCK ISOPTION] [--scan]: a market's price history as text, read
// through the combined stream (compressed file before the partition date, the server's tables from
// it on), or with --scan its first and last dates with the last two days.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "cdbio/DataStreams.h"
#include "cdbio/PriceTables.h"
#include "factsheetdb/DbFact.h"
#include "platform/Files.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: price-dump SUITE NUMBER [ISSTOCK ISOPTION] [--scan]\n");
    return 2;
}

bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

void PrintDay(const StoredDay& day, const char* source) {
    std::printf("%d %s contracts=%d\n", day.date, source, day.count);
    for (int j = 0; j < day.count; ++j) {
        const SingleContractDataDayCore& c = day.records[j];
        std::printf("  key=%d strike=%d open=%d high=%d low=%d close=%d bid=%d ask=%d volume=%d oi=%d\n",
                    c.firstKey, c.secondKey, c.open, c.high, c.low, c.close, c.further1, c.further2, c.volume,
                    c.openInterest);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool scan = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scan") == 0)
            scan = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2 && args.size() != 4) return Usage();
    MarketIdType id(0, 0, 0);
    if (!ParseInt(args[1], id.number) ||
        (args.size() == 4 && (!ParseInt(args[2], id.IsStock) || !ParseInt(args[3], id.IsOption))))
        return Usage();
    if (id.number < 1 || id.IsStock < 0 || id.IsStock > 1 || id.IsOption < 0 || id.IsOption > 2)
        return Usage();

    std::error_code ec;
    std::string suite = std::filesystem::absolute(args[0], ec).string();
    if (ec || !std::filesystem::is_directory(suite, ec)) {
        std::fprintf(stderr, "price-dump: %s is not a folder\n", args[0]);
        return 1;
    }
    if (suite.back() != '/') suite += '/';
    // The settings find the suite through rq.ini in the Windows folder: a private one names SUITE.
    std::string windows = (std::filesystem::temp_directory_path() / "price-dump-XXXXXX").string();
    if (!mkdtemp(windows.data())) {
        std::fprintf(stderr, "price-dump: cannot make a temporary folder\n");
        return 1;
    }
    platform::ReplaceFileContent(windows + "/rq.ini", "[Program]\r\nDirectory=" + suite + "\r\n");
    setenv("TARNWICK_WINDIR", windows.c_str(), 1);

    int status = 0;
    try {
        TSettings settings;
        settings.Initialize();
        CDbFact fact;
        fact.Load();
        UncompressedDBInterface partition;
        if (DoesFileExist(CString(suite + "archives/svr/pellorin.dll"))) {
            const pricetables::PartitionSettings server = pricetables::ReadPartitionSettings(suite);
            if (server.usePartition) {
                partition.UsePartition = true;
                partition.PartitionDate = server.partition;
                UncompressedDB = &partition;
            }
        }
        const int32_t p = TDBFile::PartitionDate();
        if (p > 0)
            std::printf("partitioned at %d\n", p);
        else
            std::printf("not partitioned\n");

        TDBFile stream;
        stream.SetMarket(id);
        if (scan) {
            int32_t first = -1, last = -1;
            StoredDay lastDay, prevDay;
            const bool ok = stream.ScanFirstAndLastDay(first, last, lastDay, prevDay);
            std::printf("scan %s first=%d last=%d\n", ok ? "found" : "no data", first, last);
            if (ok) {
                std::printf("last day: ");
                PrintDay(lastDay, p > 0 && lastDay.date >= p ? "tables" : "file");
                std::printf("previous day: ");
                PrintDay(prevDay, p > 0 && prevDay.date >= p ? "tables" : "file");
            }
        } else {
            int days = 0;
            // Days from the partition date on are the tables' (the stream takes no compressed day there).
            while (stream.FetchNextDay()) {
                PrintDay(stream.CurrentDay(), p > 0 && stream.CurrentDay().date >= p ? "tables" : "file");
                ++days;
            }
            std::printf("%d days\n", days);
        }
        stream.Close();
        UncompressedDB = nullptr;
    } catch (const EErrort& e) {
        std::fprintf(stderr, "price-dump: %s\n", e.Message().c_str());
        status = 1;
    }
    std::filesystem::remove_all(windows, ec);
    return status;
}
