// Fuzzes the definition-file reader (one tagged value per line: a number or a quoted, escaped text,
// then its label). The first byte picks the order of the value kinds asked for; the rest is the file.
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "Util/AsciiSerialFile.h"

namespace {

enum Kind { Long, Int, Double, ExactDouble, String, AnsiString_, KindCount };

std::string Written(const std::string& path) {
    {
        AsciiSerialFile file(CString(path), false);
        int32_t l = -2147483647;
        int i = 42;
        double d = 1234.5, e = -0.000001;
        CString s = "with blank, \"quote\" \\ and \x01\xff";
        AnsiString a = "plain";
        file.LongLine(l, "Long");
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
    sink.Add("all-kinds", std::string(1, '\0') + Written(fuzz::Suite::Get().Scratch() + "written.def"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = fuzz::Suite::Get().Scratch() + "fuzzed.def";
    fuzz::WriteFile(path, fuzz::Bytes(data + 1, size - 1));
    const unsigned order = data[0];
    try {
        AsciiSerialFile file(CString(path), true);
        for (int line = 0; !file.AtEnd() && line < 10000; ++line) {
            // order 0 asks for the kinds in writing order; other values shift and step through them.
            switch (Kind((line * (1 + (order >> 4)) + (order & 15)) % KindCount)) {
            case Long: {
                int32_t v;
                file.LongLine(v, "Long");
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
        }
        file.Close();
    } catch (const std::exception&) {
    }
    return 0;
}
