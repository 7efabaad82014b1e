#pragma once
// The keyword rules that give an ETF its sector from its upper-case display name.
#include "EtfSectorCode.h"
#include "Util/CString.h"

namespace etf_sector {

// The sector code the keyword groups give an upper-case name text: the last group that holds
// decides, then the Index fallback, then Other. Never 0, never Mixed Asset (12).
int SectorCodeFromName(const CString& upperName);

// The code of a sector name ("Alternative" .. "Other"); 0 for a text that is none of them.
int SectorCodeOfName(const CString& sectorName);

} // namespace etf_sector
