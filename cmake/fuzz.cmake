# libFuzzer targets for the pure name and archive checks (clang only, the
# `fuzz` preset). They compile just the sources they exercise, so the rest of
# the core need not build with clang.
if(NOLT_FUZZ)
  enable_testing()
  # The fuzz build exists for these targets; the program and the full core are
  # built and tested by the other presets.
  set_target_properties(nolt_core nolt-client PROPERTIES EXCLUDE_FROM_ALL TRUE)

  add_library(nolt_fuzz_checks STATIC
    "${CMAKE_SOURCE_DIR}/src/core/safe_name.cpp"
    "${CMAKE_SOURCE_DIR}/src/core/archive_check.cpp")
  target_include_directories(nolt_fuzz_checks PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(nolt_fuzz_checks PUBLIC -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_libraries(nolt_fuzz_checks PUBLIC ICU::uc)

  # nolt_fuzz_group(<area> SOURCES <files under src/>... [LIBS <libraries>...]):
  # the static library nolt_fuzz_<area> of an area's sources, compiled once
  # with the fuzz flags for every target that links it; a program takes from
  # it only the objects it calls. The groups are in cmake/fuzz_groups.cmake.
  function(nolt_fuzz_group area)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    list(TRANSFORM arg_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/src/")
    add_library(nolt_fuzz_${area} STATIC ${arg_SOURCES})
    target_link_libraries(nolt_fuzz_${area} PUBLIC nolt_fuzz_checks ${arg_LIBS})
  endfunction()

  # nolt_fuzz_target(<name> [SOURCES <core sources>...] [LIBS <libraries>...]):
  # tests/fuzz/<name>_fuzz.cpp linked with the checks above plus the listed
  # sources and libraries (the source groups above among them), and a short
  # smoke run in ctest. Areas add their targets in their own
  # cmake/fuzz_<area>.cmake. A shared library a group brings that the
  # program never calls is left off it.
  function(nolt_fuzz_target name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(fuzz_${name} "${CMAKE_SOURCE_DIR}/tests/fuzz/${name}_fuzz.cpp" ${arg_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined -Wl,--as-needed)
    target_link_libraries(fuzz_${name} PRIVATE nolt_fuzz_checks ${arg_LIBS})
    # A short smoke run (scripts/fuzz makes longer ones). Seed inputs in
    # tests/fuzz/seeds/<name>, if any, start it; what it adds goes to the build.
    set(corpus)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name}")
      file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/smoke-corpus/${name}")
      set(corpus "${CMAKE_BINARY_DIR}/smoke-corpus/${name}" "${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name}")
    endif()
    add_test(NAME fuzz_${name}_smoke COMMAND fuzz_${name} -runs=20000 -max_total_time=10 ${corpus})
    set_tests_properties(fuzz_${name}_smoke PROPERTIES LABELS fuzz TIMEOUT 120)
  endfunction()

  foreach(name IN ITEMS safe_path safe_file_name archive_check)
    nolt_fuzz_target(${name})
  endforeach()
endif()
