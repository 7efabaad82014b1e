# The workbook layer: the reader's framed answer decoded in this process (workbook), whole .xls
# files opened through the reader program in its child process (workbook_file), and the whole
# reader in this process, from a file's bytes through libgsf and the walk of its records (with the
# computation of the formulas whose stored results it does not believe) to the answer
# (workbook_reader).
set(kova_workbook_seeds)
foreach(f ts_layout1.xls ts_single_cell.xls rina_layout5.xls err_unknown_format.xls workbook-freexl-segv.xls
          workbook-freexl-oom.xls lo_layout1.xls gnm_layout1.xls gnm95_layout5.xls ts2_error_cell.xls
          boolerr_constants.xls gnm95_resaved_layout2.xls lo_fmt_numbers.xls gnmdsf_layout5.xls
          rina4_formula_results.xls lo_layout5.xls producers/jxl_layout2_template_copy.xls
          producers/gnm_layout2_offset_breakeven.xls producers/xlwt_layout2_formulas.xls
          producers/gnm_chart_layout1.xls producers/gnm95_chart_layout1.xls
          # An UNCALCED record after the Trades sheet's first cell: the workbook refused as it is read.
          producers/gnm_layout2_late_uncalced.xls
          # Workbooks whose formulas the walk computes: LibreOffice's saves of opened files (a shared
          # formula, OFFSET, a look-up outside the computed set), JExcelApi's, POI's and WriteExcel's
          # results never computed, and the generated formulas (3-D references, every function of
          # the set).
          producers/lo_layout2_template.xls producers/lo_breakeven_if_offset.xls
          producers/lo_settings_vlookup_symbol.xls producers/jxl_layout2_formulas.xls
          producers/jxl_rina5_zero_costs.xls producers/poi_layout1_not_evaluated.xls
          producers/wxl_layout3_formulas_no_values.xls formulas/lo2_ods_formulas.xls)
  list(APPEND kova_workbook_seeds ${CMAKE_SOURCE_DIR}/tests/data/${f})
endforeach()
foreach(name workbook workbook_file)
  set(seeds)
  if(name STREQUAL "workbook_file")
    set(seeds ${kova_workbook_seeds})
  endif()
  kova_fuzz_target(${name} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp DEPS kova_workbook
                   SEED_FILES ${seeds})
  target_compile_definitions(fuzz_${name} PRIVATE KOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                   KOVA_XLS_READER="$<TARGET_FILE:kova-xls-reader>")
  add_dependencies(fuzz_${name} kova-xls-reader)
endforeach()
kova_fuzz_target(workbook_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workbook_reader_fuzz.cpp
                 DEPS kova_workbook kova_workbook_stream SEED_FILES ${kova_workbook_seeds})
