// The correction factors of the Correct For Sample Size page.
#include "SampleCorrection.h"

#include <cmath>

std::array<SampleCorrectionEntry, CorrectionEntryCount> ComputeCorrectionFactors(int n, double k,
                                                                                 double none) {
    const double N = n;
    const double lnN = std::log(N);
    const double d = N - 1;
    std::array<SampleCorrectionEntry, CorrectionEntryCount> list;
    const double factors[CorrectionEntryCount] = {
        std::exp(lnN * ((k + 1) / d)),        // N^((k + 1) / (N - 1))
        std::exp(lnN * (0.62 * (k + 1) / d)), // N^(0.62 (k + 1) / (N - 1))
        std::exp((2 * k + 1) / d),
        std::exp((k + 1) / d),
        std::exp(1 / d),
        none,
    };
    static const char* const names[CorrectionEntryCount] = {"Conservative", "Normal",     "Moderate",
                                                            "Generous",     "Aggressive", "None"};
    for (int i = 0; i < CorrectionEntryCount; ++i) {
        list[i].Factor = factors[i];
        list[i].Text = std::string(names[i]) + " (" + FloatToText(factors[i]) + ")";
    }
    return list;
}
