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
    # gtest_discover_tests hands PROPERTIES through three list expansions (its include file,
    # the discovery script, the generated set_tests_properties call), each of which consumes
    # one level of escaping. The separators of a list-valued property such as ENVIRONMENT
    # need three levels (seven backslashes) to reach ctest as one value; with fewer, ctest
    # sees only the first variable.
    # LENZORA_TEST_RUNNER comes first: a test that sees it without the others knows the
    # environment arrived cut short.
    set(environment "LENZORA_TEST_RUNNER=ctest" "QT_QPA_PLATFORM=offscreen"
                    "LENZORA_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
    string(REPLACE ";" "\\\\\\\\\\\\\\;" environment "${environment}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt, so that a new folder of
# suites cannot be left out.
function(lenzora_add_test_folders)
    file(GLOB children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(child ${children})
        get_filename_component(dir ${child} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()
