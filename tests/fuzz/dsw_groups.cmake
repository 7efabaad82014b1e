# The wizard's futures-group tree over the group keys of a factsheet: the key code needs no Qt.
kova_fuzz_target(dsw_groups
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dsw_groups_fuzz.cpp
                 DEPS kova_DSWizard_model kova_Util)
