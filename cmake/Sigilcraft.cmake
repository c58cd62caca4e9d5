# Helpers shared by every layer. Sources are collected per folder so that a new unit only needs its files.

# sc_layer_library(<target> <folder> [ROOMS <sub-folders...>] LINKS <libs...>)
# A static library of every .cpp in <folder> and in the sub-folders named as ROOMS (a layer's rooms build
# into its one library; other sub-folders are layers of their own). Layers without Qt stay Qt-free: the
# test in tests/platform checks that no header of engine/ or imaging/ includes one.
function(sc_layer_library target folder)
    cmake_parse_arguments(ARG "" "" "ROOMS;LINKS;PRIVATE_LINKS" ${ARGN})
    set(globs ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(room IN LISTS ARG_ROOMS)
        list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/${room}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# The LeakSanitizer suppressions for leaks that belong to system libraries (tests/sanitizers/lsan.supp) are
# built into every test program and fuzz target, so that no run, by CTest or by hand, needs LSAN_OPTIONS.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp SC_LEAK_SUPPRESSIONS REGEX "^leak:")
list(JOIN SC_LEAK_SUPPRESSIONS "\\n" SC_LEAK_SUPPRESSIONS)
set(SC_LEAK_SUPPRESSIONS_SOURCE ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp)
file(CONFIGURE OUTPUT ${SC_LEAK_SUPPRESSIONS_SOURCE} CONTENT [=[
// Generated from tests/sanitizers/lsan.supp.
extern "C" const char* __lsan_default_suppressions()
{
    return "@SC_LEAK_SUPPRESSIONS@\n";
}
]=] @ONLY)

# sc_layer_tests(<name> <folder> LINKS <libs...>)
# One GoogleTest executable per test folder, its rooms (sub-folders) included, as they mirror the rooms of
# the layer; every test case becomes a CTest test.
function(sc_layer_tests name folder)
    cmake_parse_arguments(ARG "" "" "LINKS;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources} ${SC_LEAK_SUPPRESSIONS_SOURCE})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
    # GoogleTest's headers are the bulk of what every test file parses; parse them once per executable.
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <functional> <memory>)
    target_compile_definitions(${name} PRIVATE
        SC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SC_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        SC_PEERS="${PROJECT_SOURCE_DIR}/tests/peers" SC_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Parameterised tests are named by their generators; the raw parameter dump stays out of the name.
    # Listing the tests of a sanitized binary can take seconds on a busy machine.
    # The suites of the files that drive an outside program carry the label "peer" as well, so that
    # `ctest -LE peer` is a quick loop; CI runs everything.
    # The discovery hands the properties on as one flat list of names and values: every property has one value.
    list(LENGTH ARG_LABELS label_count)
    sc_peer_suites(peers ${sources})
    if(label_count GREATER 1 OR (label_count EQUAL 1 AND peers))
        message(FATAL_ERROR "${name}: a test program's tests take one label")
    endif()
    set(own_properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(ARG_LABELS)
        list(APPEND own_properties LABELS ${ARG_LABELS})
    endif()
    set(own_filter "*")
    if(peers)
        string(JOIN ":" peer_filter ${peers})
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120
            TEST_FILTER "${peer_filter}" PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS peer)
        set(own_filter "-${peer_filter}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120
        TEST_FILTER "${own_filter}" PROPERTIES ${own_properties})
endfunction()

# sc_peer_suites(<out> <sources...>)
# GoogleTest filters for every suite defined in a test file that runs an outside program: a Python peer
# script, ImageMagick, poppler, LibreOffice, an S3 server, a virtual display. A file that does is a peer
# file as a whole, so a peer test belongs in a file of its own.
set(SC_PEER_MARKERS "peers::|PeerScript\\.h|Peers\\.h|Screenshots\\.h|PeerSupport\\.h|GlyphOutlinesPeer\\.h|PictureTools\\.h|StorageTestSupport\\.h|ExportFakes\\.h|popen|std::system|python")
function(sc_peer_suites out)
    set(filters)
    foreach(source IN LISTS ARGN)
        file(READ ${source} text)
        if(NOT text MATCHES "${SC_PEER_MARKERS}")
            continue()
        endif()
        string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \n]*[A-Za-z0-9_]+" tests "${text}")
        foreach(test IN LISTS tests)
            string(REGEX REPLACE ".*\\([ \n]*" "" suite "${test}")
            # A parameterised suite's tests are named Generator/Suite.Test/N.
            list(APPEND filters "${suite}.*" "*/${suite}.*")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES filters)
    set(${out} ${filters} PARENT_SCOPE)
endfunction()

# sc_fuzz_target(<name> SOURCES <files...> LINKS <libs...>)
# Builds fuzz_<name>. With SC_FUZZ it is a libFuzzer binary; otherwise a plain driver feeds it every file of
# its seed corpus tests/fuzz/corpus/<name>/, which CTest runs so that each reader's seeds stay covered in CI.
function(sc_fuzz_target name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    set(target fuzz_${name})
    add_executable(${target} ${ARG_SOURCES} ${SC_LEAK_SUPPRESSIONS_SOURCE})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    if(SC_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzDriver.cpp)
    endif()
    set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    if(SC_TESTS AND EXISTS ${corpus})
        add_test(NAME fuzz_corpus_${name} COMMAND ${target} ${corpus})
        set_tests_properties(fuzz_corpus_${name} PROPERTIES LABELS fuzz)
    endif()
endfunction()

# sc_benchmark(<name> SOURCES <files...> LINKS <libs...>)
function(sc_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(${name} PRIVATE SC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Collected for bench_targets, which builds every benchmark without running one.
    set_property(GLOBAL APPEND PROPERTY SC_BENCHMARKS ${name})
endfunction()
