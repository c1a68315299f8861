# lenzora_add_test(NAME [BATCHES n] SOURCES a.cpp b.cpp ...)
# One GoogleTest executable, in CTest twice over:
#   - every test case as a test of its own (label "single"), so that `ctest -R <name>` runs
#     exactly the cases asked for, each in a process of its own;
#   - the whole executable as n tests (label "batch", LENZORA_TEST_BATCHES unless given) that
#     run its cases in n processes, every n-th case each (GoogleTest's sharding). The full run
#     (scripts/test.sh) runs these: starting a test process costs more than most tests.
# The suites of a folder and of the folders below it share one executable: the folders below add
# their sources with target_sources(<NAME> ...). Its unity batches and its tests are made at the
# end of the folder that made the executable, so that they see every source.
set(LENZORA_TEST_BATCHES 4 CACHE STRING "Processes that run the cases of one test executable in the full run")
# A GoogleTest filter for the batches: they then run only the matching cases (the sanitizer
# build runs the suites of the readers of stored and outside bytes so).
set(LENZORA_TEST_BATCH_FILTER "" CACHE STRING "GoogleTest filter of the cases that the batches run (all when empty)")
# GoogleTest suites to build (all when empty): each test executable is then made only of its
# files that hold one of these suites and of its files without a suite (helpers). An executable
# left without a suite is neither built by default nor registered; the target
# lenzora_selected_tests builds the others (the sanitizer build builds only these).
set(LENZORA_TEST_SUITES "" CACHE STRING "GoogleTest suites whose files are compiled (all when empty)")
# Most files in one unity batch of a test executable: the suites' own code is the larger part of
# such a batch, and fewer batches would leave one processor compiling the last of them alone.
set(LENZORA_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Most .cpp files in one unity batch of a test executable")
if(LENZORA_TEST_SUITES AND NOT TARGET lenzora_selected_tests)
    add_custom_target(lenzora_selected_tests)
endif()
include(GoogleTest)
function(lenzora_add_test name)
    cmake_parse_arguments(ARG "" "BATCHES" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE lenzora_test_support)
    target_precompile_headers(${name} REUSE_FROM lenzora_test_support)
    # A unity batch includes the suites' .cpp files, which gcc then takes for headers: a TEST_F
    # on a fixture of the file's anonymous namespace would be reported as if the fixture were
    # shared between files.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    # AUTOMOC's collection file, empty in most suites (their classes are moc'ed into their own
    # .cpp): loading the precompiled header alone would cost several seconds there.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set(batches ${LENZORA_TEST_BATCHES})
    if(ARG_BATCHES)
        set(batches ${ARG_BATCHES})
    endif()
    # A deferred call reads its variables when it runs: hand it the values.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _lenzora_finish_test ${name} ${batches})")
endfunction()

# Keeps only the sources of <name> that hold a suite of LENZORA_TEST_SUITES or no suite at all;
# sets <has_suites> to whether any suite is left.
function(_lenzora_select_test_sources name has_suites)
    list(JOIN LENZORA_TEST_SUITES "|" wanted)
    get_target_property(sources ${name} SOURCES)
    get_target_property(source_dir ${name} SOURCE_DIR)
    set(kept "")
    set(found FALSE)
    foreach(src IN LISTS sources)
        get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
        if(NOT path MATCHES "\\.cpp$" OR NOT EXISTS "${path}")
            list(APPEND kept "${src}")
            continue()
        endif()
        file(READ "${path}" text)
        if(text MATCHES "(TEST|TEST_F|TEST_P|TYPED_TEST)\\( *(${wanted}) *,"
           OR text MATCHES "INSTANTIATE_TEST_SUITE_P\\( *[A-Za-z0-9_]* *, *(${wanted}) *,")
            list(APPEND kept "${src}")
            set(found TRUE)
        elseif(NOT text MATCHES "(TEST|TEST_F|TEST_P|TYPED_TEST)\\( *[A-Za-z0-9_]+ *,")
            list(APPEND kept "${src}")   # a helper of the suites
        endif()
    endforeach()
    set_property(TARGET ${name} PROPERTY SOURCES ${kept})
    set(${has_suites} ${found} PARENT_SCOPE)
endfunction()

function(_lenzora_finish_test name batches)
    if(LENZORA_TEST_SUITES)
        _lenzora_select_test_sources(${name} has_suites)
        if(NOT has_suites)
            set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
            return()
        endif()
        add_dependencies(lenzora_selected_tests ${name})
        set(batches ${LENZORA_TEST_BATCHES})   # a selection's batch count is the build's own
    endif()
    set(LENZORA_UNITY_BATCH_SIZE ${LENZORA_TEST_UNITY_BATCH_SIZE})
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
    set(escaped "${environment}")
    string(REPLACE ";" "\\\\\\\\\\\\\\;" escaped "${escaped}")
    # Listing a sanitizer build's cases takes seconds on a loaded machine.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "${escaped}" LABELS single)

    math(EXPR last "${batches} - 1")
    foreach(index RANGE ${last})
        set(batch ${name}.batch-${index}-of-${batches})
        add_test(NAME ${batch} COMMAND ${name})
        # a batch runs many cases: its time limit is that of the whole run
        set(batch_environment "${environment};GTEST_TOTAL_SHARDS=${batches};GTEST_SHARD_INDEX=${index}")
        if(LENZORA_TEST_BATCH_FILTER)
            list(APPEND batch_environment "GTEST_FILTER=${LENZORA_TEST_BATCH_FILTER}")
        endif()
        set_tests_properties(${batch} PROPERTIES LABELS batch TIMEOUT 3600
            ENVIRONMENT "${batch_environment}")
    endforeach()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt, so that a new folder of
# suites cannot be left out (Tests/Gui only with LENZORA_GUI).
function(lenzora_add_test_folders)
    file(GLOB children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(child ${children})
        get_filename_component(dir ${child} DIRECTORY)
        if(NOT LENZORA_GUI AND dir STREQUAL "${PROJECT_SOURCE_DIR}/Tests/Gui")
            continue()   # the suites of the windows
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()
