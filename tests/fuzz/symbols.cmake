# Symbols typed into the data-series wizard: their splitting and resolution need no Qt.
kova_fuzz_target(symbols
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/symbols_fuzz.cpp
                 DEPS kova_DSWizard_model kova_factsheetdb kova_platform kova_Util)
