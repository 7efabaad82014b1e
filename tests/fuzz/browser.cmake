# The market browser's search text and saved column layout: the browser's model files need no Qt.
kova_fuzz_target(browser
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser_fuzz.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/FactSheetList.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/FactLookups.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/ColumnSets.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/CellText.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/ListsInOut.cpp
                         ${CMAKE_SOURCE_DIR}/src/Factsheet/MarketKinds.cpp
                 DEPS kova_factsheetdb kova_Util)
