# The adjuster's text files: the commodity adjustment file and the user-edit files (the combined
# files and the older per-side files converted once).
kova_fuzz_target(adjust SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/adjust_fuzz.cpp DEPS kova_cdbio kova_factsheetdb kova_tables)
