# The report import (TradeStation and RINA system reports) on the workbook reader's framed answer.
kova_fuzz_target(report_import SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/report_import_fuzz.cpp DEPS kova_KOVA_model)
target_compile_definitions(fuzz_report_import PRIVATE KOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                      KOVA_XLS_READER="$<TARGET_FILE:kova-xls-reader>")
add_dependencies(fuzz_report_import kova-xls-reader)
