# Build helpers shared by every subsystem folder.

set(SONAPICK_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH
    "Folder with the shared corpus of real files (tests skip without it)")
if(SONAPICK_TESTS AND NOT IS_DIRECTORY "${SONAPICK_SHARED_DIR}/corpus")
  message(NOTICE "No corpus of real files in ${SONAPICK_SHARED_DIR}: the tests of real files "
                 "will be skipped (-DSONAPICK_SHARED_DIR=DIR names another folder)")
endif()

add_library(sonapick_options INTERFACE)
target_compile_options(sonapick_options INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3.
  target_compile_options(sonapick_options INTERFACE -Wno-restrict)
endif()
if(SONAPICK_DEV)
  target_compile_options(sonapick_options INTERFACE -Werror)
endif()
if(SONAPICK_SANITIZE)
  target_compile_options(sonapick_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(sonapick_options INTERFACE -fsanitize=address,undefined)
endif()
if(SONAPICK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONAPICK_FUZZ needs clang")
  endif()
  target_compile_options(sonapick_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The version header, generated/version.h, made from the project's version
# for every library that shows it.
configure_file("${CMAKE_SOURCE_DIR}/cmake/version.h.in"
               "${CMAKE_BINARY_DIR}/generated_include/generated/version.h" @ONLY)
add_library(sonapick_version INTERFACE)
target_include_directories(sonapick_version INTERFACE "${CMAKE_BINARY_DIR}/generated_include")

# sonapick_expose(TARGET header...)
# Makes the headers (absolute paths in the source tree) visible, as
# "folder/name.h", to the target and to what links it, and nothing else of
# the tree: each library gets an include directory of its own that holds
# links to its headers only, so that an include of a library that is not
# linked fails to compile.
function(sonapick_expose target)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${header}")
    get_filename_component(dir "${root}/${relative}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${header}" "${root}/${relative}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# sonapick_test_target(TARGET lib...)
# Test code (unit tests, fuzzers, benchmarks) sees the whole tree and the
# test fakes.
function(sonapick_test_target target)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARGN} platform_fakes sonapick_options)
  target_compile_definitions(${target} PRIVATE
    SONAPICK_SHARED_DIR="${SONAPICK_SHARED_DIR}"
    SONAPICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# sonapick_library(NAME [DEPS lib...] [TEST_DEPS lib...] [EXCLUDE file...])
# A library from every .cpp file of the current folder except tests, fuzzers
# and the files named in EXCLUDE, exposing the folder's headers (test helpers,
# test_*.h, only to tests); tests (*_test.cpp) become NAME_tests.
function(sonapick_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB all_headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(sources)
  set(tests)
  foreach(src IN LISTS all_sources)
    get_filename_component(base "${src}" NAME)
    if(base MATCHES "_test\\.cpp$")
      list(APPEND tests "${src}")
    elseif(base MATCHES "_fuzz\\.cpp$")
    elseif(base IN_LIST ARG_EXCLUDE)
    else()
      list(APPEND sources "${src}")
    endif()
  endforeach()
  set(headers)
  foreach(header IN LISTS all_headers)
    get_filename_component(base "${header}" NAME)
    if(NOT base MATCHES "^test_")
      list(APPEND headers "${header}")
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE sonapick_options)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  sonapick_expose(${name} ${headers})
  if(SONAPICK_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    sonapick_test_target(${name}_tests ${name} ${ARG_TEST_DEPS}
                         GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# sonapick_fuzzer(NAME SOURCE file LIBS lib... [SEEDS dir...] [SECONDS n])
# A libFuzzer target, and a bounded CTest run of it over its seed folders.
# Nothing happens until the source exists or when fuzzing is off.
function(sonapick_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS" "LIBS;SEEDS" ${ARGN})
  if(NOT SONAPICK_FUZZ OR NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE}")
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  add_executable(${name} ${ARG_SOURCE})
  sonapick_test_target(${name} ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  set(seeds)
  foreach(dir IN LISTS ARG_SEEDS)
    if(EXISTS "${dir}")
      list(APPEND seeds "${dir}")
    endif()
  endforeach()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                   "$<TARGET_FILE:${name}>" -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048
                   -timeout=10 -print_final_stats=1 "${work}" ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300
                       FIXTURES_REQUIRED ${name}_dir)
  add_test(NAME ${name}_mkdir COMMAND ${CMAKE_COMMAND} -E make_directory "${work}")
  set_tests_properties(${name}_mkdir PROPERTIES FIXTURES_SETUP ${name}_dir)
endfunction()

# sonapick_e2e(NAME SCRIPT file)
# An end-to-end run in a real terminal: the script gets the program's path;
# exit code 77 means it was skipped (no tmux).
function(sonapick_e2e name script)
  add_test(NAME ${name}
           COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/${script}" "$<TARGET_FILE:sonapick>")
  set_tests_properties(${name} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 180
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SONAPICK_SHARED_DIR=${SONAPICK_SHARED_DIR}")
endfunction()
