# The market browser's symbol-list files, read through the forms' line reader (the event calendar's
# too), and edited cell texts: the browser's model files need no Qt.
kova_fuzz_target(lists
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lists_fuzz.cpp
                 DEPS kova_Factsheet_model kova_factsheetdb kova_platform kova_Util)
