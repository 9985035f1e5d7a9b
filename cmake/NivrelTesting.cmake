include(GoogleTest)

# Every tests/*.cpp of a deliverable becomes one GoogleTest program named <prefix>_<file stem>; its tests are
# listed for CTest when CTest runs, so that a sanitizer build is not run at build time.
function(nivrel_add_tests prefix dir)
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(stem ${source} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main Threads::Threads)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                         PROPERTIES LABELS ${prefix})
  endforeach()
endfunction()

# Every bench/*.cpp becomes one Google Benchmark program; benchmarks are built, never run by CTest.
function(nivrel_add_benchmarks prefix dir)
  if(NOT NIVREL_BENCHMARKS)
    return()
  endif()
  file(GLOB bench_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(source IN LISTS bench_sources)
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${prefix}_${stem} ${source})
    target_link_libraries(${prefix}_${stem} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${prefix}_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()
