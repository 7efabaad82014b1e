# The price database: the compressed price-file reader (pricefile) and the DBF reader with the
# server-table queries (dbf).
kova_fuzz_target(pricefile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pricefile_fuzz.cpp DEPS kova_demo kova_cdbio kova_tables)
kova_fuzz_target(dbf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dbf_fuzz.cpp DEPS kova_cdbio kova_tables)
