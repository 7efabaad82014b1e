# The commodity factsheet (cdbfacts.adm) through a save and a reload.
kova_fuzz_target(factsheet_cdbfacts_save SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/factsheet_cdbfacts_save.cpp
                 DEPS kova_factsheetdb)
