# Included as CMAKE_PROJECT_INCLUDE by scripts/fuzz: defines the fuzz targets at the end of the
# top-level configuration unless the top level has added tests/fuzz itself.
if(KORSLENTA_FUZZ)
  function(korslenta_add_fuzz_targets)
    if(NOT TARGET fuzz_decode_utf8_pairs)
      include(${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korslenta_add_fuzz_targets)
endif()
