# The commodity factsheet (cdbfacts.adm) through a save and a reload.
kova_fuzz_target(factsheet_cdbfacts_save SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/factsheet_cdbfacts_save.cpp
                 DEPS kova_factsheetdb)
# Its temporary suite (14 MB) goes also when a run dies: after a time-out or a kill (removed by the
# run's watchdog), and after a kill of the watchdog too (by the next run). The test's runs put their
# suites in a folder of the build tree (KOVA_FUZZ_TMPDIR), not on the RAM disk.
add_test(NAME fuzz.cleanup
         COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_factsheet_cdbfacts_save>
                 -DWORK=${CMAKE_BINARY_DIR}/fuzz/cleanup -P ${CMAKE_SOURCE_DIR}/cmake/FuzzCleanup.cmake)
set_tests_properties(fuzz.cleanup PROPERTIES LABELS fuzz TIMEOUT 900)
