# lenzora_add_test(NAME SOURCES a.cpp b.cpp ...)
# One GoogleTest executable; every test case becomes its own CTest test so that
# ctest runs them in parallel.
include(GoogleTest)
function(lenzora_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE lenzora_test_support)
    target_precompile_headers(${name} REUSE_FROM lenzora_test_support)
    lenzora_unity_build(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LENZORA_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
