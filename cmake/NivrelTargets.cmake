# The four kinds of target the deliverables build, one function each: modules, GoogleTest programs, libFuzzer
# programs and Google Benchmark programs. Every deliverable's CMakeLists.txt makes its targets through them.

# The include roots, one per deliverable: every include of our own is written from one of them as
# "Room/file.h" ("Core/base/ustring.h", "Engine/world.h", "VRMLNodes/tests/vrml_fixture.h"), never from the
# including file's folder, so that one header has one name everywhere. The project's top is the root of the
# deliverables whose folders sit there (Host, HostKit, the Platform's own files, bench).
set(NIVREL_INCLUDE_ROOTS
    ${PROJECT_SOURCE_DIR}/Generic/VRML ${PROJECT_SOURCE_DIR}/Specific/Linux ${PROJECT_SOURCE_DIR}/Generic
    ${PROJECT_SOURCE_DIR}/Platform ${PROJECT_SOURCE_DIR}/Player ${PROJECT_SOURCE_DIR}/Outside
    ${PROJECT_SOURCE_DIR}/Adapters ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
include_directories(${NIVREL_INCLUDE_ROOTS})
include(GoogleTest)

# The test programs of the threading tests (tests/*thread*.cpp, tests/*stress*.cpp) carry this CTest label and
# are built by the aggregate target "threading_tests", so that a ThreadSanitizer build can build and run only
# them: cmake --build B --target threading_tests && ctest --test-dir B -L threading.
set(NIVREL_THREADING_LABEL threading)
add_custom_target(threading_tests)

# A module whose entry points live in its code library has no source of its own; CMake wants one for the
# module's link step.
set(NIVREL_MODULE_PLACEHOLDER ${CMAKE_BINARY_DIR}/nivrel_module_placeholder.cpp)
file(CONFIGURE OUTPUT ${NIVREL_MODULE_PLACEHOLDER}
     CONTENT "// The module's code, entry points included, is its code library, linked whole.\n")

# nivrel_add_module(<name> SOURCES <file>... [ENTRY <file>...] [LIBS <lib>...] [DEFINITIONS <def>...])
#
# The module <name>.so in the build's module folder (no "lib" prefix: the loader maps "%LibPath%\<name>.dll"
# onto it). Its code is the static library <name>_code (SOURCES, linking the core and LIBS), which the module
# holds whole and which its tests, benchmarks and fuzzers link to drive the classes directly. ENTRY files (the
# library's entry points) go into the module only, so that a test program that loads the module does not hold a
# second pair of entry points.
#
# LINKABLE: the module is also a shared library that other deliverables link against (a class library the
# core loads as a module too). It is then one shared object holding SOURCES and ENTRY, and <name>_code is an
# interface target that links it, so that tests and the module the loader opens share one copy of its statics.
function(nivrel_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LINKABLE" "" "SOURCES;ENTRY;LIBS;DEFINITIONS")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "nivrel_add_module(${name}): SOURCES is empty")
  endif()
  if(arg_LINKABLE)
    add_library(${name} SHARED ${arg_SOURCES} ${arg_ENTRY})
    target_link_libraries(${name} PUBLIC core ${arg_LIBS})
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    add_library(${name}_code INTERFACE)
    target_link_libraries(${name}_code INTERFACE ${name})
    return()
  endif()
  add_library(${name}_code STATIC ${arg_SOURCES})
  target_link_libraries(${name}_code PUBLIC core ${arg_LIBS})
  target_compile_definitions(${name}_code PRIVATE ${arg_DEFINITIONS})

  if(NOT arg_ENTRY)
    set(arg_ENTRY ${NIVREL_MODULE_PLACEHOLDER})
  endif()
  add_library(${name} MODULE ${arg_ENTRY})
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_code>")
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# Gives the tests of the program both labels. GoogleTest's discovery takes one value per property, so the
# labels are set by a CTest include file that runs after the discovered tests are defined (their names are in
# <target>_TESTS then; a program that is not built has none).
function(nivrel_label_threading_tests target prefix)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT "if(${target}_TESTS)
  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${prefix};${NIVREL_THREADING_LABEL}\")
endif()
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# One program <prefix>_<file stem> in <output folder> for every <folder>/*.cpp, linked with the libraries; the
# names of the programs made go to <targets variable>.
function(nivrel_add_programs targets_var prefix folder output_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(targets)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${prefix}_${stem} ${source})
    target_link_libraries(${prefix}_${stem} PRIVATE ${ARGN})
    set_target_properties(${prefix}_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${output_folder})
    list(APPEND targets ${prefix}_${stem})
  endforeach()
  set(${targets_var} ${targets} PARENT_SCOPE)
endfunction()

# nivrel_add_tests(<prefix> [DIR <folder>] [LIBS <lib>...] [DEPENDS <target>...] [DEFINITIONS <def>...]
#                  [INCLUDES <folder>...] [ENVIRONMENT <VAR=value>...])
#
# Every <folder>/*.cpp (default: tests/) becomes one GoogleTest program <prefix>_<file stem> in build/tests,
# linked with LIBS and the test-support library (tests/support); DEPENDS are built before it (the programs
# and modules it runs or loads), DEFINITIONS and INCLUDES are its own, ENVIRONMENT is set for its tests. Its tests are listed for CTest when
# CTest runs, so that a sanitizer build is not run at build time; each carries the label <prefix>, and the
# threading programs also the threading label.
function(nivrel_add_tests prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "LIBS;DEPENDS;DEFINITIONS;INCLUDES;ENVIRONMENT")
  if(NOT arg_DIR)
    set(arg_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  nivrel_add_programs(targets ${prefix} ${arg_DIR} ${CMAKE_BINARY_DIR}/tests
                      ${arg_LIBS} nivrel_testsupport GTest::gtest GTest::gtest_main Threads::Threads)
  foreach(target IN LISTS targets)
    target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
    target_include_directories(${target} PRIVATE ${arg_INCLUDES})
    if(arg_DEPENDS)
      add_dependencies(${target} ${arg_DEPENDS})
    endif()
    # Listing a program's tests under a sanitizer takes longer than CTest's default of 5 seconds allows.
    set(environment)
    if(arg_ENVIRONMENT)
      set(environment ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES LABELS ${prefix} ${environment})
    string(REPLACE "${prefix}_" "" stem ${target})
    if(stem MATCHES "thread|stress")
      nivrel_label_threading_tests(${target} ${prefix})
      add_dependencies(threading_tests ${target})
    endif()
  endforeach()
endfunction()

# nivrel_add_fuzzer(<name> SOURCE <file> CORPUS <corpus name> [LIBS <lib>...])
#
# A libFuzzer program <name> in build/fuzz, built only with NIVREL_FUZZ on and clang, and part of the
# aggregate target "fuzzers". Its seed corpus is fuzz/corpus/<corpus name>, its regression corpus (the
# crashes and time-outs found so far, minimised) fuzz/regressions/<corpus name>; the file <name>.corpus beside
# the program names both folders, one a line, for scripts/fuzz. Only this program links libFuzzer
# (-fsanitize=fuzzer); everything it runs is instrumented with -fsanitize=fuzzer-no-link (the top
# CMakeLists.txt), so that the fuzzer sees the edges of the core and the module, not only its own.
#
# SEEDS names another seed folder (one a build step fills, made by DEPENDS) in place of fuzz/corpus/<corpus name>.
function(nivrel_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;CORPUS;SEEDS" "LIBS;INCLUDES;DEPENDS")
  if(NOT NIVREL_FUZZ)
    return()
  endif()
  if(NOT arg_SEEDS)
    set(arg_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${arg_CORPUS})
  endif()
  add_executable(${name} ${arg_SOURCE})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus
       "${arg_SEEDS}\n"
       "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${arg_CORPUS}\n")
  add_dependencies(fuzzers ${name})
endfunction()

# nivrel_add_bench(<prefix> [DIR <folder>] [LIBS <lib>...])
#
# Every <folder>/*.cpp (default: bench/) becomes one Google Benchmark program <prefix>_<file stem> in
# build/bench. Benchmarks are built (unless NIVREL_BENCHMARKS is off), never run by CTest.
function(nivrel_add_bench prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "LIBS")
  if(NOT NIVREL_BENCHMARKS)
    return()
  endif()
  if(NOT arg_DIR)
    set(arg_DIR ${CMAKE_CURRENT_SOURCE_DIR}/bench)
  endif()
  nivrel_add_programs(targets ${prefix} ${arg_DIR} ${CMAKE_BINARY_DIR}/bench
                      ${arg_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
