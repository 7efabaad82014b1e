// Fuzzes the hand-over file (Zuviridi.txt) the suite's main program leaves for KOVA: the bytes are
// the file in a demo suite, read as at start-up; every trade of a file that reads is within the
// range of a trade, also as the capital analysis adds it with the file's point value and costs
// (before any correction). Every line it reads is read whole or the file refused: a file that reads
// holds no NUL byte in the lines it takes (the version line, the market's, the costs', the count and
// one line per trade), and its version and count lines hold exactly the numbers taken; a refusal for a
// NUL byte names the file's first line that holds one. A file that fails is kept under a numbered
// name; those are removed after each input so that the names do not run out.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "KOVA/model/HandOver.h"
#include "KOVA/model/TradeRange.h"
#include "Util/AsciiSerialFile.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "demo/HandoverFile.h"

namespace {

// A hand-over file of the older version (no costs or point value), through the definition-file writer.
std::string Version102(const std::string& path) {
    {
        AsciiSerialFile file(CString(path), false);
        int32_t version = 102, number = 1000, isStock = 1, isOption = 0, count = 3;
        CString symbol = "IBM";
        double values[] = {125.5, -40.25, 0.0};
        file.LongLine(version, "Version Number");
        file.StringLine(symbol, "CommoditySymbol");
        file.LongLine(number, "qrxnum");
        file.LongLine(isStock, "IsStock");
        file.LongLine(isOption, "IsOption");
        file.LongLine(count, "Num Trades");
        for (double& v : values)
            file.DoubleLine(v, "PL");
        file.Close();
    }
    return fuzz::ReadFile(path);
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    std::string error;
    if (!WriteDemoHandoverFile(suite.Dir(), &error))
        throw std::runtime_error("the demo hand-over file was not written: " + error);
    sink.AddFile("demo-103", suite.Path(HandOverFileName));
    const std::string stock = Version102(suite.Scratch() + "Zuviridi.txt");
    sink.Add("stock-102", stock);
    // Damaged: a NUL-led count line, a zero-filled block after the version line.
    const size_t count = stock.find("Num Trades");
    const size_t countLine = stock.rfind('\n', count) + 1;
    sink.Add("nul-led-count", stock.substr(0, countLine) + std::string(1, '\0') + stock.substr(countLine));
    sink.Add("zero-block", stock.substr(0, stock.find('\n') + 1) + std::string(700, '\0'));
}

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The value of a line (from its first non-blank to the next blank) as a whole 32-bit decimal
// integer, with an optional sign; false when it is not one.
bool WholeValueOf(std::string_view line, int32_t& value) {
    line = TrimLeft(line);
    std::string_view token = line.substr(0, line.find_first_of(" \t\r\n"));
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

// A file that was read: its version and count lines hold exactly the numbers taken, read whole, and
// no line it took holds a NUL byte.
void CheckReadLines(std::string_view bytes, const HandOverValues& read) {
    const std::vector<std::string_view> lines = fuzz::LinesOf(bytes);
    int32_t version = 0, count = -1;
    if (lines.empty() || !WholeValueOf(lines[0], version) || (version != 102 && version != 103))
        Fail("a file was read whose version line is no whole 102 or 103");
    const size_t countLine = version == 103 ? 8 : 5; // counted from 0: after the costs of a 103 file
    const size_t taken = countLine + 1 + static_cast<size_t>(read.trades.GetCount());
    if (lines.size() < taken) Fail("a file was read with fewer lines than it took");
    if (!WholeValueOf(lines[countLine], count) || count != read.trades.GetCount())
        Fail("the number of trades read is not the count line's number, read whole");
    for (size_t i = 0; i < taken; ++i)
        if (lines[i].find('\0') != std::string_view::npos) Fail("a line holding a NUL byte was taken");
}

// Whether text is exactly lead, a line number and tail: the form of a refusal, told from others by
// its whole text (a refusal for another fault can quote the file's own bytes, which may end as tail).
bool IsLineRefusal(std::string_view text, std::string_view lead, std::string_view tail) {
    if (text.size() <= lead.size() + tail.size() || text.substr(0, lead.size()) != lead ||
        text.substr(text.size() - tail.size()) != tail)
        return false;
    const std::string_view number = text.substr(lead.size(), text.size() - lead.size() - tail.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(HandOverFileName, fuzz::Bytes(data, size));
    try {
        // The fuzzer's suite has no factsheet loaded, as the program without one: a point value of 1.
        HandOverValues read;
        if (ReadHandOverFile([](const MarketIdType&) { return 1.0; }, read)) {
            CheckReadLines(fuzz::Bytes(data, size), read);
            const TradeAdjustment adjustment{1, read.wholePointValue, read.commission + read.slippage};
            for (double trade : read.trades) {
                if (!IsTradeInRange(trade)) {
                    std::fprintf(stderr, "a trade beyond the range of a trade was read: %g\n", trade);
                    std::abort();
                }
                if (!IsAdjustedTradeInRange(trade, adjustment)) {
                    std::fprintf(stderr,
                                 "a trade the file's point value and costs take out of range was read: %g\n",
                                 trade);
                    std::abort();
                }
            }
        }
    } catch (const EErrort& e) {
        // A refusal for a NUL byte ("<path>: line <n> holds a NUL byte") names the first line that
        // holds one.
        const std::string lead = suite.Path(HandOverFileName) + ": line ", nulText = " holds a NUL byte",
                          text = e.text1.str();
        if (IsLineRefusal(text, lead, nulText)) {
            const std::string_view bytes = fuzz::Bytes(data, size);
            const size_t nul = bytes.find('\0');
            if (nul == std::string_view::npos) Fail("a file without a NUL byte is refused for one");
            const size_t line = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
            if (text != lead + std::to_string(line) + nulText)
                Fail("a refusal for a NUL byte names another line than the first that holds one");
        }
    } catch (const std::exception&) {
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(suite.Dir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Zuviridi", 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
    return 0;
}
