# The files start-up reads besides tarnwick.ini: the locator rq.ini in the Windows folder, the index
# logs (Logs\*.Index.log) and archives\c\datadate.txt.
kova_fuzz_target(rq_ini SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rq_ini_fuzz.cpp DEPS kova_Util)
kova_fuzz_target(index_logs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/index_logs_fuzz.cpp DEPS kova_Util)
kova_fuzz_target(datadate SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/datadate_fuzz.cpp DEPS kova_Util)
