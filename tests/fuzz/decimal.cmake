# The one decimal parser (Util/Decimal.h), checked against the C library's conversion.
kova_fuzz_target(decimal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/decimal_fuzz.cpp DEPS kova_Util)
