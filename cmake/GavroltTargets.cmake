# Helpers that keep the per-folder build files short.
#
# A library is made of every .cpp file under its folders except tests (*_test.cpp);
# each area folder with tests gets one test program of its own.
#
# Headers are included by their path below src/ ("engine/base/alloc/tHeap.hpp"), but a library
# does not see all of src/: its include path is a folder of the build tree that holds only its own
# folder (a symbolic link to it), and linking a library adds that library's folder. An include of
# an area that is not linked therefore fails to build, which keeps the dependencies pointing one way.

# Every CTest test has a time limit, so that a test that hangs fails on its own instead of holding
# the whole run: one GoogleTest test alone, and a whole program or a script run. Sanitizer builds
# run several times slower and get more. A test that sets its own TIMEOUT keeps it.
# A whole program's limit is the backstop: the programs with hundreds of networking tests run for
# minutes on two processors.
if(GAV_SANITIZE STREQUAL "")
    set(GAV_TEST_TIMEOUT 120 CACHE STRING "Seconds one GoogleTest test may run")
    set(GAV_PROGRAM_TEST_TIMEOUT 600 CACHE STRING "Seconds a whole test program or a script test may run")
else()
    set(GAV_TEST_TIMEOUT 300 CACHE STRING "Seconds one GoogleTest test may run")
    set(GAV_PROGRAM_TEST_TIMEOUT 1200 CACHE STRING "Seconds a whole test program or a script test may run")
endif()
# A test program that asks for limits of its own (gav_add_test_program's TIME_LIMITS) gives them
# for a build without sanitizers; a sanitizer build multiplies them by this.
if(GAV_SANITIZE STREQUAL "")
    set(GAV_TEST_TIME_SCALE 1)
else()
    set(GAV_TEST_TIME_SCALE 3 CACHE STRING "How many times longer a sanitizer build's test programs may run")
endif()

# How many tests run at a time: scripts/test runs four times as many as the machine has processors
# (CTest's jobs), so that the tests that mostly wait (on sockets, timers, their fake servers) do
# not leave a processor idle. A test that keeps a processor busy takes that many jobs (CTest's
# PROCESSORS), one that mostly waits (WAITS) one job, one that keeps a processor busy part of its
# time (BUSY) its share of them, one that keeps several programs busy at once (PROCESSES) that many
# times as many: the tests running at once never keep more processors busy than the machine has,
# which is what their waits and limits were made for. scripts/test adds one job more, so that a
# test that waits runs beside as many busy tests as there are processors.
set(GAV_TEST_JOBS_PER_PROCESSOR 4 CACHE STRING "CTest jobs of one processor (scripts/test's TEST_JOBS per JOBS)" FORCE)

# gav_discover_tests(<target> [WORKING_DIRECTORY <dir>])
#   Registers each GoogleTest test of the program as a CTest test of its own, with the time limit
#   of one test and the pinned time zone and locale.
function(gav_discover_tests target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "" ${ARGN})
    gav_ci_label_program(${target})
    get_property(sanitized GLOBAL PROPERTY GAV_CI_SANITIZED_PROGRAMS)
    set(labels "")
    if(target IN_LIST sanitized)
        set(labels LABELS sanitized)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
        # The list value stays last: the discovery passes a list's items as separate words.
        PROPERTIES TIMEOUT ${GAV_TEST_TIMEOUT} ${labels} ENVIRONMENT "TZ=UTC;LC_ALL=C;GAV_TEST_TIMEOUT=${GAV_TEST_TIMEOUT}")
endfunction()

# gav_limit_test_times()
#   Gives every test of the calling folder that has no TIMEOUT of its own the time limit of a
#   whole program, and one that has no PROCESSORS the jobs of a processor it keeps busy; CI runs
#   those gav_ci_sanitized names in the sanitizer build (gav_ci_label_folder_tests). A folder
#   that registers tests with add_test calls it last.
function(gav_limit_test_times)
    gav_ci_label_folder_tests()
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT timeout)
        if(NOT timeout)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${GAV_PROGRAM_TEST_TIMEOUT})
        endif()
        get_test_property(${test} PROCESSORS processors)
        if(NOT processors)
            set_tests_properties(${test} PROPERTIES PROCESSORS ${GAV_TEST_JOBS_PER_PROCESSOR})
        endif()
    endforeach()
endfunction()

# gav_collect_sources(<out-var> <dir>... [EXCLUDE <regex>])
#   Every .cpp below the given folders that is not a test, less the files matching EXCLUDE.
function(gav_collect_sources out)
    cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
    set(result "")
    foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
        list(FILTER found EXCLUDE REGEX "_test\\.cpp$")
        if(ARG_EXCLUDE)
            list(FILTER found EXCLUDE REGEX "${ARG_EXCLUDE}")
        endif()
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# gav_unity_batches(<target> <batch-size> [ALONE <regex>] <source>...)
#   Compiles the target's sources several to a unit: most of a unit's time goes to the headers
#   every file of a library includes. A namespace-scope using-directive reaches the files after it
#   in its unit, so a unit holds only files with the same directives (most of the game's files open
#   the engine's namespace): a directive reaches only files that open that namespace themselves.
#   A batch size of 0
#   makes one unit of each kind; 1 compiles each file alone. Files matching ALONE are compiled alone
#   (code that cannot share a unit: a type name that two namespaces of the library declare, an
#   explicit instantiation that another file repeats). File-local names are made to differ
#   between the files of a library instead.
function(gav_unity_batches target size)
    cmake_parse_arguments(ARG "" "ALONE" "" ${ARGN})
    if(size EQUAL 1)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(source IN LISTS ARG_UNPARSED_ARGUMENTS)
        if(ARG_ALONE AND source MATCHES "${ARG_ALONE}")
            continue()
        endif()
        file(STRINGS ${source} directives REGEX "^using namespace ")
        string(MAKE_C_IDENTIFIER "u${directives}" kind)
        if(NOT DEFINED count_${kind})
            set(count_${kind} 0)
        endif()
        if(size EQUAL 0)
            set(batch 0)
        else()
            math(EXPR batch "${count_${kind}} / ${size}")
        endif()
        math(EXPR count_${kind} "${count_${kind}} + 1")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${kind}_${batch}")
    endforeach()
endfunction()

# The standard headers most sources include (their text is most of what a unit parses): every
# library reads them from one precompiled header, gav_library_pch, and every test program from
# the test header that adds GoogleTest and GoogleMock to them.
set(GAV_STD_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
                        <cstring> <functional> <limits> <map> <memory> <mutex> <new> <string> <string_view>
                        <thread> <type_traits> <unordered_map> <utility> <vector>)

# gav_library_pch(<target>)
#   The library reads the standard headers from the shared precompiled header.
function(gav_library_pch target)
    if(NOT TARGET gav_library_pch)
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/gav_library_pch.cpp CONTENT "// The shared precompiled library header.\n")
        add_library(gav_library_pch OBJECT ${PROJECT_BINARY_DIR}/gav_library_pch.cpp)
        target_precompile_headers(gav_library_pch PRIVATE ${GAV_STD_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM gav_library_pch)
endfunction()

# gav_benchmark_compiles(<dir>)
#   The benchmark programs below <dir> (called after their folders) read the standard headers
#   from the libraries' shared precompiled header, made with the same flags (the preset's
#   optimisation and warnings), and a program of several sources compiles them as one unit (one
#   for each set of using-directives): their file-local names must differ, or a source sets
#   SKIP_UNITY_BUILD_INCLUSION and is compiled alone.
function(gav_benchmark_compiles dir)
    gav_built_targets(targets ${dir})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM gav_library_pch)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(listed ${target} SOURCES)
        set(sources "")
        foreach(source IN LISTS listed)
            if(source MATCHES "\\.cpp$")
                get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
                list(APPEND sources ${source})
            endif()
        endforeach()
        list(LENGTH sources count)
        if(count GREATER 1)
            gav_unity_batches(${target} 0 ${sources})
        endif()
    endforeach()
endfunction()

# gav_sanitizer_optimise(<library>... | ALL_BUT <library>...)
#   In the address-sanitizer build, the libraries are compiled at -O1 in place of the preset's
#   level, with the same checks (the thread-sanitizer preset compiles everything at -O1): the
#   ones named, or with ALL_BUT every library of gav_add_library but those named. Their
#   code is small vector functions calling smaller ones (the math library's component loops),
#   which -Og (GCC) and -O0 keep as calls: every call then sets up a stack frame of the address
#   sanitizer's own (the fake stack that finds uses after return), and the tests that step them
#   ran thirty times slower than without sanitizers. -O1 inlines them. A compiler takes a
#   precompiled header only at the level it was made at (clang checks __OPTIMIZE__, GCC keeps the
#   header's level): with clang they share one made at -O1, with GCC they do without.
function(gav_sanitizer_optimise)
    if(NOT GAV_SANITIZE STREQUAL "address")
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "ALL_BUT" ${ARGN})
    set(libraries ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_ALL_BUT)
        get_property(libraries GLOBAL PROPERTY GAV_LIBRARIES)
        list(REMOVE_ITEM libraries ${ARG_ALL_BUT})
    endif()
    foreach(library IN LISTS libraries)
        target_compile_options(${library} PRIVATE -O1)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            if(NOT TARGET gav_library_pch_optimised)
                file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/gav_library_pch_optimised.cpp
                     CONTENT "// The precompiled library header of the libraries compiled at -O1.\n")
                add_library(gav_library_pch_optimised OBJECT ${PROJECT_BINARY_DIR}/gav_library_pch_optimised.cpp)
                target_compile_options(gav_library_pch_optimised PRIVATE -O1)
                target_precompile_headers(gav_library_pch_optimised PRIVATE ${GAV_STD_PCH_HEADERS})
            endif()
            set_target_properties(${library} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM gav_library_pch_optimised)
            add_dependencies(${library} gav_library_pch_optimised)
        else()
            set_target_properties(${library} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# gav_add_library(<name> <dir> LIBS <lib>... [EXCLUDE <regex>] [ALONE <regex>])
#   A static library of every non-test .cpp below <dir> that does not match EXCLUDE, headers
#   included from src/, compiled several files to a unit but for those matching ALONE. Each one
#   is recorded (GAV_LIBRARIES, for gav_sanitizer_optimise).
function(gav_add_library name dir)
    cmake_parse_arguments(ARG "" "EXCLUDE;ALONE" "LIBS" ${ARGN})
    gav_collect_sources(sources ${dir} EXCLUDE "${ARG_EXCLUDE}")
    gav_include_root(include_root ${name} ${dir})
    if(sources)
        add_library(${name} STATIC ${sources})
        set_property(GLOBAL APPEND PROPERTY GAV_LIBRARIES ${name})
        gav_unity_batches(${name} ${GAV_LIBRARY_UNITY_BATCH} ALONE "${ARG_ALONE}" ${sources})
        gav_library_pch(${name})
        target_include_directories(${name} PUBLIC ${include_root})
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    else()
        # A library whose first sources have not landed yet still carries its include path.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${include_root})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    endif()
endfunction()

# gav_include_root(<out-var> <name> <dir>)
#   The include folder of library <name>: <build>/include/<name>, holding <dir> under its path
#   below src/ as a symbolic link. A folder outside src/ is its own include folder.
function(gav_include_root out name dir)
    get_filename_component(dir ${dir} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
    if(rel STREQUAL "" OR rel MATCHES "^\\.\\.")
        set(${out} ${dir} PARENT_SCOPE)
        return()
    endif()
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    get_filename_component(parent ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${root}/${rel})
        file(REMOVE ${root}/${rel})
    endif()
    file(CREATE_LINK ${dir} ${root}/${rel} SYMBOLIC)
    set(${out} ${root} PARENT_SCOPE)
endfunction()

# gav_add_engine_area(<area> LIBS <lib>... [EXCLUDE <regex>] [ALONE <regex>])
#   The engine area in the calling folder (src/engine/<area>): the library ekr_<area> of its
#   sources, sub-folders included, and the test program engine_<area>_tests of all its tests.
#   LIBS names the libraries the area uses (other areas, platform, squirrel, system packages).
function(gav_add_engine_area area)
    cmake_parse_arguments(ARG "" "EXCLUDE;ALONE" "LIBS" ${ARGN})
    gav_add_library(ekr_${area} ${CMAKE_CURRENT_SOURCE_DIR} LIBS ${ARG_LIBS} EXCLUDE "${ARG_EXCLUDE}"
                    ALONE "${ARG_ALONE}")
    gav_add_area_tests(engine_${area}_tests ${CMAKE_CURRENT_SOURCE_DIR} RECURSE
                       LIBS ekr_${area} EXCLUDE "${ARG_EXCLUDE}")
    set_property(GLOBAL APPEND PROPERTY GAV_ENGINE_AREAS ekr_${area})
endfunction()

# gav_whole_engine_libraries(<out-var>)
#   Link items that put every object of every engine library into a program, so that each
#   engine unit's start-up registrations (dev variables, descriptors, factories) run whether or
#   not the program calls into that unit. Called after the engine's folder.
function(gav_whole_engine_libraries out)
    get_property(areas GLOBAL PROPERTY GAV_ENGINE_AREAS)
    set(items "-Wl,--whole-archive")
    foreach(area IN LISTS areas)
        get_target_property(type ${area} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND items "$<TARGET_FILE:${area}>")
        endif()
    endforeach()
    list(APPEND items "-Wl,--no-whole-archive" ekr_engine)
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# gav_add_engine_layer(<area> <layer> LIBS <lib>... [EXCLUDE <regex>] [ALONE <regex>])
#   One layer of an engine area built as a stack of libraries: the folder <layer> below the
#   calling one (src/engine/<area>/<layer>) becomes the library ekr_<area>_<layer>, with an include
#   root of its own, and the test program engine_<area>_<layer>_tests of its tests. LIBS names
#   the layers below it and the other libraries it uses: an include of a layer above, or of one
#   not linked, fails to build.
function(gav_add_engine_layer area layer)
    cmake_parse_arguments(ARG "" "EXCLUDE;ALONE" "LIBS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${layer})
    gav_add_library(ekr_${area}_${layer} ${dir} LIBS ${ARG_LIBS} EXCLUDE "${ARG_EXCLUDE}" ALONE "${ARG_ALONE}")
    gav_add_area_tests(engine_${area}_${layer}_tests ${dir} RECURSE
                       LIBS ekr_${area}_${layer} EXCLUDE "${ARG_EXCLUDE}")
    set_property(GLOBAL APPEND PROPERTY GAV_ENGINE_AREAS ekr_${area}_${layer})
endfunction()

# gav_add_subfolder_tests(<prefix> <dir> LIBS <lib>... [EXCLUDE <regex>] [WAITS])
#   gav_add_area_tests for every folder directly below <dir>, named <prefix>_<folder>_tests.
function(gav_add_subfolder_tests prefix dir)
    cmake_parse_arguments(ARG "WAITS" "EXCLUDE" "LIBS" ${ARGN})
    set(waits "")
    if(ARG_WAITS)
        set(waits WAITS)
    endif()
    file(GLOB areas LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
    foreach(area_dir IN LISTS areas)
        if(IS_DIRECTORY ${area_dir})
            get_filename_component(area ${area_dir} NAME)
            gav_add_area_tests(${prefix}_${area}_tests ${area_dir} LIBS ${ARG_LIBS} EXCLUDE "${ARG_EXCLUDE}" ${waits})
        endif()
    endforeach()
endfunction()

# gav_add_area_tests(<name> <dir> [RECURSE] LIBS <lib>... [SOURCES <extra>...] [EXCLUDE <regex>]
#                    [WAITS])
#   One GoogleTest program for the *_test.cpp files directly in <dir> (with RECURSE, also in
#   its sub-folders) that do not match EXCLUDE, registered with CTest (WAITS: as
#   gav_add_test_program). Nothing is made when the folder holds no tests yet.
function(gav_add_area_tests name dir)
    cmake_parse_arguments(ARG "RECURSE;WAITS" "EXCLUDE" "LIBS;SOURCES" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
    else()
        file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
    endif()
    if(ARG_EXCLUDE)
        list(FILTER tests EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT tests)
        return()
    endif()
    set(waits "")
    if(ARG_WAITS)
        set(waits WAITS)
    endif()
    gav_add_test_program(${name} ${dir} SOURCES ${tests} ${ARG_SOURCES} LIBS ${ARG_LIBS} ${waits})
endfunction()

# gav_test_compile_options(<target>)
#   Test code is compiled lightly (-O0, line tables only): the code under test keeps the preset's
#   optimisation, and the assertion-heavy test sources build several times faster. Every test
#   program goes through here, which records it (GAV_TEST_PROGRAMS, for gav_add_ci_targets).
function(gav_test_compile_options target)
    set_property(GLOBAL APPEND PROPERTY GAV_TEST_PROGRAMS ${target})
    set(options -O0 -g1 ${GAV_TEST_SANITIZE_OPTIONS})
    # Tests assign objects to themselves on purpose, to check that assignment survives it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND options -Wno-self-assign-overloaded)
    endif()
    target_compile_options(${target} PRIVATE ${options})
    # Test sources are compiled GAV_TEST_UNITY_BATCH to a unit: each one repeats the same heavy headers.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GAV_TEST_UNITY_BATCH})
    # The standard headers, GoogleTest and GoogleMock are parsed once, into a header every test
    # program shares.
    if(NOT TARGET gav_test_pch)
        file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/gav_test_pch.cpp CONTENT "// The shared precompiled test header.\n")
        add_library(gav_test_pch OBJECT ${PROJECT_BINARY_DIR}/gav_test_pch.cpp)
        target_link_libraries(gav_test_pch PRIVATE GTest::gmock GTest::gtest Threads::Threads)
        target_compile_options(gav_test_pch PRIVATE ${options})
        target_precompile_headers(gav_test_pch PRIVATE ${GAV_STD_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM gav_test_pch)
endfunction()

# gav_add_test_program(<name> <working-dir> SOURCES <file>... LIBS <lib>... [SHARDS <n>]
#                      [TIME_LIMITS <test-seconds> <program-seconds>] [WAITS] [PROCESSES <n>])
#   A GoogleTest program of the given sources, registered with CTest: with GAV_TEST_WHOLE_PROGRAMS,
#   one CTest test per program, whose main (tests/support/TestMain.cpp) still holds each GoogleTest
#   test to the time limit of one test; otherwise one CTest test per GoogleTest test. A program
#   whose tests run for minutes is split into SHARDS CTest tests (<name>_shard<k>, GoogleTest's own
#   sharding), so that they run side by side; GAV_TEST_SHARDS_<name> does the same for a program
#   another function makes. Every test program links the shared test support (tests/support: its
#   main, process starter, temporary folders, test servers).
#   TIME_LIMITS gives the limits of one test and of the whole program (or shard) in place of
#   GAV_TEST_TIMEOUT and GAV_PROGRAM_TEST_TIMEOUT, as for a build without sanitizers (a sanitizer
#   build multiplies them by GAV_TEST_TIME_SCALE; GAV_TEST_TIME_LIMITS_<name> gives them for a
#   program another function makes). WAITS: its tests mostly wait, and take one CTest
#   job; otherwise a test takes the jobs of the PROCESSES processors it keeps busy at once (1 by
#   default; more for a test that runs several busy programs or threads side by side;
#   GAV_TEST_PROCESSES_<name> for a program another function makes). BUSY <percent>: a test keeps
#   one processor busy that share of its time (it waits on its programs' paced frames): it takes
#   that share of a processor's jobs.
#   WAITING <filter>: the program's tests that the GoogleTest filter names mostly wait (on a fake
#   server's stalls, a program's own time-outs): they run as a CTest test of their own,
#   <name>_waiting, that takes one job and starts first, beside the others; the shards (or the
#   program's one CTest test) run the rest.
#   SANITIZED <filter>: the program's tests that the GoogleTest filter names read what a player can
#   be given (damaged files): they run as a CTest test of their own, <name>_sanitized, which CI
#   runs in the sanitizer build (label "sanitized") when the rest of the program runs in the other
#   (gav_ci_sanitized); the shards run the rest.
#   REAL_TIME: its tests play the game in real time (frames stepped by the clock, matches that last
#   their seconds): its CTest tests carry the label "real_time", which CI runs in one preset only
#   (scripts/test), and start before the shards of the others.
function(gav_add_test_program name dir)
    cmake_parse_arguments(ARG "WAITS;REAL_TIME" "SHARDS;PROCESSES;WAITING;SANITIZED;BUSY"
                          "LIBS;SOURCES;TIME_LIMITS" ${ARGN})
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS ${GAV_TEST_SHARDS_${name}})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} gav_test_support GTest::gmock GTest::gtest Threads::Threads)
    gav_test_compile_options(${name})
    if(NOT GAV_TEST_WHOLE_PROGRAMS)
        gav_discover_tests(${name} WORKING_DIRECTORY ${dir})
        return()
    endif()
    set(test_timeout ${GAV_TEST_TIMEOUT})
    set(program_timeout ${GAV_PROGRAM_TEST_TIMEOUT})
    if(NOT ARG_TIME_LIMITS)
        set(ARG_TIME_LIMITS ${GAV_TEST_TIME_LIMITS_${name}})
    endif()
    if(ARG_TIME_LIMITS)
        list(GET ARG_TIME_LIMITS 0 test_timeout)
        list(GET ARG_TIME_LIMITS 1 program_timeout)
        math(EXPR test_timeout "${test_timeout} * ${GAV_TEST_TIME_SCALE}")
        math(EXPR program_timeout "${program_timeout} * ${GAV_TEST_TIME_SCALE}")
    endif()
    if(NOT ARG_PROCESSES)
        set(ARG_PROCESSES ${GAV_TEST_PROCESSES_${name}})
    endif()
    if(NOT ARG_PROCESSES)
        set(ARG_PROCESSES 1)
    endif()
    math(EXPR processors "${GAV_TEST_JOBS_PER_PROCESSOR} * ${ARG_PROCESSES}")
    if(ARG_BUSY)
        math(EXPR processors "(${GAV_TEST_JOBS_PER_PROCESSOR} * ${ARG_BUSY} + 99) / 100")
    endif()
    if(ARG_WAITS)
        set(processors 1)
    endif()
    set(environment "TZ=UTC;LC_ALL=C;GAV_TEST_TIMEOUT=${test_timeout}")
    if(ARG_WAITING)
        add_test(NAME ${name}_waiting COMMAND ${name} WORKING_DIRECTORY ${dir})
        set_tests_properties(${name}_waiting PROPERTIES ENVIRONMENT "${environment};GTEST_FILTER=${ARG_WAITING}"
                             TIMEOUT ${program_timeout} PROCESSORS 1 COST 2000)
    endif()
    if(ARG_SANITIZED)
        add_test(NAME ${name}_sanitized COMMAND ${name} WORKING_DIRECTORY ${dir})
        set_tests_properties(${name}_sanitized PROPERTIES ENVIRONMENT "${environment};GTEST_FILTER=${ARG_SANITIZED}"
                             TIMEOUT ${program_timeout} PROCESSORS ${processors} COST 1000)
    endif()
    set(excluded ${ARG_WAITING} ${ARG_SANITIZED})
    if(excluded)
        list(JOIN excluded ":" excluded)
        set(environment "${environment};GTEST_FILTER=-${excluded}")
    endif()
    if(ARG_SHARDS GREATER 1)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(shard RANGE ${last})
            add_test(NAME ${name}_shard${shard} COMMAND ${name} WORKING_DIRECTORY ${dir})
            # The shards start first (COST): a clean clone has no record of the tests' times, and
            # a long test started last would run alone at the end.
            set_tests_properties(${name}_shard${shard} PROPERTIES
                                 ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
                                 TIMEOUT ${program_timeout} PROCESSORS ${processors} COST 1000)
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${dir})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${program_timeout}
                             PROCESSORS ${processors})
    endif()
    if(ARG_REAL_TIME)
        # Before the other shards: their lengths are the clock's, whatever the processors do.
        set_property(GLOBAL APPEND PROPERTY GAV_REAL_TIME_TEST_PROGRAMS ${name})
        get_property(tests DIRECTORY PROPERTY TESTS)
        list(FILTER tests INCLUDE REGEX "^${name}(_shard[0-9]+|_waiting)?$")
        set_tests_properties(${tests} PROPERTIES LABELS real_time COST 1500)
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(FILTER tests INCLUDE REGEX "^${name}(_shard[0-9]+|_waiting|_sanitized)?$")
    gav_ci_label_program(${name} ${tests})
endfunction()

# gav_add_subfolders()
#   add_subdirectory for every folder directly below the calling one that has a CMakeLists.txt,
#   in name order: a new area, tool, test suite or benchmark only adds its folder.
function(gav_add_subfolders)
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# gav_built_targets(<out-var> <dir>)
#   The targets that <dir> and the folders below it define and that a build of everything makes
#   (interface libraries and targets left out of "all" are not).
function(gav_built_targets out dir)
    set(targets "")
    set(dirs ${dir})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS dir_targets)
            get_target_property(type ${target} TYPE)
            get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
            if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT excluded)
                list(APPEND targets ${target})
            endif()
        endforeach()
    endwhile()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# gav_unsanitized_only(<target>...)
#   Records targets that only a build without sanitizers makes, for the clang check of what the
#   sanitizer build does not compile (tools/clangcheck).
function(gav_unsanitized_only)
    set_property(GLOBAL APPEND PROPERTY GAV_UNSANITIZED_TARGETS ${ARGN})
endfunction()

# gav_ci_sanitized(<out-var> <name>)
#   Whether CI runs the test program (or the test registered with add_test) <name> in the
#   sanitizer build: its name matches one of the regular expressions of GAV_CI_SANITIZED and none
#   of GAV_CI_UNSANITIZED (the top-level folder sets them before the others). Every other test
#   runs in the build without sanitizers (scripts/test).
function(gav_ci_sanitized out name)
    set(result FALSE)
    foreach(pattern IN LISTS GAV_CI_SANITIZED)
        if(name MATCHES "${pattern}")
            set(result TRUE)
            break()
        endif()
    endforeach()
    foreach(pattern IN LISTS GAV_CI_UNSANITIZED)
        if(name MATCHES "${pattern}")
            set(result FALSE)
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# gav_ci_label_program(<program> <test>...)
#   Gives the tests of a test program the label "sanitized" when CI runs the program in the
#   sanitizer build (gav_ci_sanitized), and records the program there (GAV_CI_SANITIZED_PROGRAMS,
#   for gav_add_ci_targets). A program that plays in real time never is.
function(gav_ci_label_program program)
    set_property(DIRECTORY APPEND PROPERTY GAV_PROGRAM_TESTS ${ARGN})
    get_property(real_time GLOBAL PROPERTY GAV_REAL_TIME_TEST_PROGRAMS)
    gav_ci_sanitized(sanitized ${program})
    if(NOT sanitized OR program IN_LIST real_time)
        # A program's tests of what a player can be given (SANITIZED) run there all the same:
        # both builds make the program.
        if("${program}_sanitized" IN_LIST ARGN)
            set_property(TEST ${program}_sanitized APPEND PROPERTY LABELS sanitized)
            set_property(GLOBAL APPEND PROPERTY GAV_CI_SANITIZED_PROGRAMS ${program})
            set_property(GLOBAL APPEND PROPERTY GAV_CI_SPLIT_PROGRAMS ${program})
        endif()
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY GAV_CI_SANITIZED_PROGRAMS ${program})
    if(ARGN)
        set_property(TEST ${ARGN} APPEND PROPERTY LABELS sanitized)
    endif()
endfunction()

# gav_ci_label_folder_tests()
#   The label "sanitized" for the tests the calling folder registered with add_test whose names
#   gav_ci_sanitized takes (a test program's own tests are labelled with their program).
function(gav_ci_label_folder_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    get_property(program_tests DIRECTORY PROPERTY GAV_PROGRAM_TESTS)
    foreach(test IN LISTS tests)
        if(test IN_LIST program_tests)
            continue()
        endif()
        gav_ci_sanitized(sanitized ${test})
        if(sanitized)
            set_property(TEST ${test} APPEND PROPERTY LABELS sanitized)
        endif()
    endforeach()
endfunction()

# gav_link_closure(<out-var> <target>...)
#   The targets given and every target they link or depend on, directly or through others.
function(gav_link_closure out)
    set(seen "")
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue target)
        if(NOT TARGET ${target} OR target IN_LIST seen)
            continue()
        endif()
        get_target_property(aliased ${target} ALIASED_TARGET)
        if(aliased)
            set(target ${aliased})
        endif()
        list(APPEND seen ${target})
        set(items "")
        foreach(property INTERFACE_LINK_LIBRARIES LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES
                         PRECOMPILE_HEADERS_REUSE_FROM)
            get_target_property(values ${target} ${property})
            if(values)
                list(APPEND items ${values})
            endif()
        endforeach()
        foreach(item IN LISTS items)
            # Generator expressions name their targets ($<LINK_ONLY:x>, $<TARGET_FILE:x>).
            string(REGEX REPLACE "^\\$<[A-Z_]+:([^>]+)>$" "\\1" item "${item}")
            if(TARGET ${item})
                list(APPEND queue ${item})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# gav_add_ci_targets(DEFAULT <name> SANITIZED <name> TOOLS <target>... [ALSO <program>...])
#   What CI builds of each preset (scripts/test): in the sanitizer build, the target SANITIZED:
#   the test programs CI runs there (gav_ci_sanitized) and the TOOLS that the tests it runs there
#   through add_test call; in the build without sanitizers, the target DEFAULT: every library,
#   program, tool and benchmark of the build, every other test program (a new one is never left
#   unbuilt) and the sanitized test programs ALSO names, which a test of this build runs too. The clang check (tools/clangcheck) then takes every target that the sanitizer
#   build's CI target does not compile. Called last, from the top-level folder.
function(gav_add_ci_targets)
    cmake_parse_arguments(ARG "" "DEFAULT;SANITIZED" "TOOLS;ALSO" ${ARGN})
    get_property(sanitized GLOBAL PROPERTY GAV_CI_SANITIZED_PROGRAMS)
    get_property(split GLOBAL PROPERTY GAV_CI_SPLIT_PROGRAMS)
    list(APPEND split ${ARG_ALSO})
    if(NOT GAV_SANITIZE STREQUAL "")
        add_custom_target(${ARG_SANITIZED})
        if(sanitized OR ARG_TOOLS)
            add_dependencies(${ARG_SANITIZED} ${sanitized} ${ARG_TOOLS})
        endif()
        return()
    endif()
    get_property(test_programs GLOBAL PROPERTY GAV_TEST_PROGRAMS)
    gav_built_targets(all ${PROJECT_SOURCE_DIR})
    set(targets "")
    foreach(target IN LISTS all)
        if(NOT target IN_LIST sanitized OR target IN_LIST split)
            list(APPEND targets ${target})
        endif()
    endforeach()
    add_custom_target(${ARG_DEFAULT})
    add_dependencies(${ARG_DEFAULT} ${targets})
    # The benchmarks and the targets recorded by gav_unsanitized_only it takes already.
    gav_link_closure(compiled_there ${sanitized} ${ARG_TOOLS})
    get_property(recorded GLOBAL PROPERTY GAV_UNSANITIZED_TARGETS)
    set(unchecked "")
    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        get_target_property(source_dir ${target} SOURCE_DIR)
        if(NOT target IN_LIST compiled_there AND NOT target IN_LIST recorded
           AND NOT source_dir MATCHES "^${PROJECT_SOURCE_DIR}/bench(/|$)"
           AND type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND unchecked ${target})
        endif()
    endforeach()
    gav_unsanitized_only(${unchecked})
endfunction()
