# Included as CMAKE_PROJECT_INCLUDE by scripts/fuzz: adds this folder at the end of the top-level
# configuration unless the top level has added it already.
if(KORSLENTA_FUZZ)
  function(korslenta_add_fuzz_targets)
    if(NOT TARGET fuzz_decode_utf8_pairs)
      add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korslenta_add_fuzz_targets)
endif()
