# The reference file of known ETFs (archives/KnownEtfSectors.adm: number,symbol,code lines).
kova_fuzz_target(known_etf_sectors SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/known_etf_sectors_fuzz.cpp
                 DEPS kova_etfsector kova_Util)
