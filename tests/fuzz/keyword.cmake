# The keyword search's typed keywords and its ranking of hits: the keyword model needs no Qt.
kova_fuzz_target(keyword
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keyword_fuzz.cpp
                 DEPS kova_Factsheet_model kova_Util)
target_include_directories(fuzz_keyword PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
