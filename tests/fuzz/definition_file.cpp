// Fuzzes the definition-file reader (one tagged value per line: a number or a quoted, escaped text,
// then its label). The first byte picks the order of the value kinds asked for; the rest is the file.
// No read takes a line holding a NUL byte: each such line is refused, naming the file and the line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "Util/AsciiSerialFile.h"
#include "Util/Errors.h"

namespace {

enum Kind { Long, ExactLong, Int, Double, ExactDouble, String, AnsiString_, KindCount };

std::string Written(const std::string& path) {
    {
        AsciiSerialFile file(CString(path), false);
        int32_t l = -2147483647;
        int i = 42;
        double d = 1234.5, e = -0.000001;
        CString s = "with blank, \"quote\" \\ and \x01\xff";
        AnsiString a = "plain";
        file.LongLine(l, "Long");
        file.ExactLongLine(l, "ExactLong");
        file.IntLine(i, "Int");
        file.DoubleLine(d, "Double");
        file.ExactDoubleLine(e, "Exact");
        file.StringLine(s, "String");
        file.AnsiStringLine(a, "Ansi");
        file.Close();
    }
    return fuzz::ReadFile(path);
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The kinds in the order the writer wrote them.
    const std::string written = Written(fuzz::Suite::Get().Scratch() + "written.def");
    sink.Add("all-kinds", std::string(1, '\0') + written);
    // Damaged: a NUL-led line, a zero-filled block after the first line.
    const size_t second = written.find('\n') + 1;
    sink.Add("nul-led", std::string(1, '\0') + written.substr(0, second) + std::string(1, '\0') +
                            written.substr(second));
    sink.Add("zero-block", std::string(1, '\0') + written.substr(0, second) + std::string(700, '\0'));
}

namespace {
// Whether line number (from 1) of the file holds a NUL byte; false beyond the last line.
bool LineHoldsNul(const std::vector<std::string_view>& lines, int number) {
    return number >= 1 && static_cast<size_t>(number) <= lines.size() &&
           lines[static_cast<size_t>(number) - 1].find('\0') != std::string_view::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = fuzz::Suite::Get().Scratch() + "fuzzed.def";
    fuzz::WriteFile(path, fuzz::Bytes(data + 1, size - 1));
    const unsigned order = data[0];
    const std::vector<std::string_view> lines = fuzz::LinesOf(fuzz::Bytes(data + 1, size - 1));
    int reading = 0; // the line the current read takes
    try {
        AsciiSerialFile file(CString(path), true);
        for (int line = 0; !file.AtEnd() && line < 10000; ++line) {
            reading = file.LineNumber() + 1;
            // order 0 asks for the kinds in writing order; other values shift and step through them.
            switch (Kind((line * (1 + (order >> 4)) + (order & 15)) % KindCount)) {
            case Long: {
                int32_t v;
                file.LongLine(v, "Long");
                break;
            }
            case ExactLong: {
                int32_t v;
                file.ExactLongLine(v, "ExactLong");
                break;
            }
            case Int: {
                int v;
                file.IntLine(v, "Int");
                break;
            }
            case Double: {
                double v;
                file.DoubleLine(v, "Double");
                break;
            }
            case ExactDouble: {
                double v;
                file.ExactDoubleLine(v, "Exact");
                break;
            }
            case String: {
                CString v;
                file.StringLine(v, "String");
                break;
            }
            default: {
                AnsiString v;
                file.AnsiStringLine(v, "Ansi");
                break;
            }
            }
            // A read that succeeded took a line without a NUL byte.
            if (LineHoldsNul(lines, reading)) {
                std::fprintf(stderr, "line %d holds a NUL byte and was read\n", reading);
                std::abort();
            }
        }
        file.Close();
    } catch (const EErrort& e) {
        if (LineHoldsNul(lines, reading) &&
            e.text1.str() != path + ": line " + std::to_string(reading) + " holds a NUL byte") {
            std::fprintf(stderr, "line %d holds a NUL byte and is refused otherwise: %s\n", reading,
                         e.text1.c_str());
            std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
