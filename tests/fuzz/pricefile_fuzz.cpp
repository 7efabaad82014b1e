// Fuzzes the compressed price-file reader: the first byte picks the kind of market (futures,
// option, put/call, 50-stock block), a delivery filter and the way the bytes are read (a mapping
// and whole-file reads, or plain reads through a window of 64 bytes), the rest is the market's
// price file. Every operation of the reader runs on it; errors must be the reader's own, never a
// crash.
#include <cstdint>
#include <vector>

#include "../support/PriceFixtures.h"
#include "FuzzSupport.h"
#include "Util/Errors.h"
#include "cdbio/DataStreams.h"
#include "cdbio/PriceFileFormat.h"
#include "demo/PriceFileWriter.h"
#include "platform/Paths.h"

namespace {

const MarketIdType kMarkets[] = {{17, 0, 0}, {17, 0, 1}, {17, 0, 2}, {5110, 1, 0}};

std::string RelativePath(const MarketIdType& id) {
    return platform::NormalizeSeparators(pricefile::PriceFilePath(CString(""), id, false).str().substr(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fuzz::Suite& suite = fuzz::Suite::Get();
    static const int made = platform::CreateDirectories(suite.Path("archives/C/N")) +
                            platform::CreateDirectories(suite.Path("archives/C/O")) +
                            platform::CreateDirectories(suite.Path("archives/C/PC")) +
                            platform::CreateDirectories(suite.Path("archives/S/N"));
    (void)made;
    const MarketIdType id = kMarkets[data[0] % 4];
    suite.Write(RelativePath(id), fuzz::Bytes(data + 1, size - 1));
    TCompressedDBFile file;
    if (data[0] & 0x20) {
        file.PlainReadWindow = 64;
        file.MapWhenStreaming = false;
    }
    auto guarded = [](auto&& f) {
        try {
            f();
        } catch (const EErrort&) {
        }
    };
    guarded([&] {
        file.SetMarketFile(id, 0);
        file.ReadManifest();
    });
    guarded([&] {
        file.SetMarketFile(id, 0);
        int32_t first = 0, last = 0;
        StoredDay a, b;
        file.ScanFirstAndLastDay(first, last, a, b);
    });
    for (int32_t date : {0, 20240103}) {
        guarded([&] {
            file.SetMarketFile(id, 0);
            if (data[0] & 0x10) file.Date = 202406;
            file.SeekToDate(date);
            for (int n = 0; n < 20000 && file.FetchNextDay(); ++n) {
            }
        });
    }
    return 0;
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    for (int k = 0; k < 4; ++k) {
        const MarketIdType id = kMarkets[k];
        std::vector<StoredDay> days = id.IsOption == 1 ? pricefixture::OptionHistory(20231220, 20240210)
                                                       : pricefixture::FuturesHistory(20231220, 20240210);
        if (id.IsOption == 2 || id.IsStock == 1)
            for (StoredDay& d : days)
                for (int j = 0; j < d.count; ++j)
                    d.records[j].firstKey = id.IsOption == 2 ? 54 : j;
        if (id.IsOption == 2)
            for (StoredDay& d : days)
                d.count = 1;
        PriceFileOptions options;
        options.daysBehindTail = 1 + k % 2;
        options.relativeBehindTail = k % 2 == 0;
        const std::string bytes = EncodePriceFile(days, id, options);
        sink.Add("market" + std::to_string(k), std::string(1, static_cast<char>(k)) + bytes);
        sink.Add("market" + std::to_string(k) + "-window",
                 std::string(1, static_cast<char>(k | 0x20)) + bytes);
    }
    // A day of 463,911 futures contracts whose fields take no bits (no size-class codes, width 0).
    pricefile::Header h = pricefile::StandardHeader(false);
    for (pricefile::FieldDescriptor& d : h.contract) {
        d.sizeBits = 0;
        d.widths.fill(0);
    }
    std::string file(pricefile::kHeaderSize, '\0');
    {
        TBitWriter bits(file);
        bits.WriteBits(1, 1);
        bits.WriteBits(3, 2);
        bits.WriteBits(20240102, 32);
        bits.WriteBits(0, 32);
        bits.WriteBits(3, 2);
        bits.WriteBits(463911, 32);
        bits.EndRecord();
    }
    h.ManifestOffset = static_cast<int32_t>(file.size());
    file.append(4, '\0');
    pricefile::EncodeHeader(h, reinterpret_cast<uint8_t*>(file.data()));
    sink.Add("contracts-without-bits", std::string(1, '\0') + file);
}
