#pragma once
// The six sample-size and parameter-count correction factors offered by the Correct For Sample Size
// page, with the texts of its list.
#include <array>
#include <string>

#include "Conversions.h"

enum { CorrectionEntryCount = 6, DefaultCorrectionEntry = 2 /* Moderate */ };

struct SampleCorrectionEntry {
    double Factor = 1;
    std::string Text;
};

// n trades (at least 2) and k independent parameters (0 or more); none is the factor of the last
// entry, "None", which the page keeps at 1.
std::array<SampleCorrectionEntry, CorrectionEntryCount> ComputeCorrectionFactors(int n, double k,
                                                                                 double none = 1.0);
