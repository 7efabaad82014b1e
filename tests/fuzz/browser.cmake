# The market browser's search text and saved column layout: the browser's model files need no Qt.
kova_fuzz_target(browser
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser_fuzz.cpp
                 DEPS kova_Factsheet_model kova_factsheetdb kova_Util)
