# The formula computation (workbook/FormulaCompute.h) over fuzzed cells and parsed expressions, and
# the token readings that choose the formulas it computes (workbook/FormulaTokens.h).
kova_fuzz_target(formula SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formula_fuzz.cpp DEPS kova_workbook)
# Its workbook in memory is the tests' (tests/workbook/FormulaTestBook.h).
target_include_directories(fuzz_formula PRIVATE ${CMAKE_SOURCE_DIR}/tests)
