# The libFuzzer targets (clang only). The whole build is compiled with
# -fsanitize=fuzzer-no-link,address,undefined when KORSLENTA_FUZZ is on; each target links
# libFuzzer's own main with -fsanitize=fuzzer. scripts/fuzz builds and runs them.
set(korslenta_fuzz_targets
  fuzz_member_values:FuzzMemberValues.cpp:korslenta_plu
  fuzz_decode_utf8_pairs:FuzzDecodeUtf8Pairs.cpp:korslenta_register
  fuzz_answer_reader:FuzzAnswerReader.cpp:korslenta_register
  fuzz_paste_text:FuzzPasteText.cpp:korslenta_table
  fuzz_workbook_reader:FuzzWorkbookReader.cpp:korslenta_workbook
)
foreach(entry IN LISTS korslenta_fuzz_targets)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 target)
  list(GET parts 1 source)
  list(GET parts 2 library)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${source})
  target_link_libraries(${target} PRIVATE ${library})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
endforeach()
