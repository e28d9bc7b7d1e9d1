# Helpers shared by every folder of the build.

# vallorn_library(NAME SOURCES ... [FOLDERS ...] [DEPS ...])
# One static library per subsystem. Its own folders (FOLDERS, relative to the calling
# CMakeLists.txt; by default that file's folder) are its public include roots and no others: a
# file that includes a header of a library its library does not link fails to build.
function(vallorn_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;FOLDERS;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(NOT ARG_FOLDERS)
        set(ARG_FOLDERS .)
    endif()
    foreach(folder ${ARG_FOLDERS})
        cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        string(REGEX REPLACE "/$" "" folder ${folder})
        target_include_directories(${name} PUBLIC ${folder})
    endforeach()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# The application's libraries: each calls those above it through hooks that the programs hand
# over at start-up (SetApplicationHooks).
set(VALLORN_APPLICATION_LIBRARIES public_services bus systemui settings bootscreen testmode callwin records vorn
    startup)

# vallorn_links_application(OUT targets)
# Sets OUT to TRUE when one of the targets is, or links directly or through others, an
# application library.
function(vallorn_links_application out targets)
    set(seen "")
    set(pending ${targets})
    while(pending)
        list(POP_FRONT pending target)
        if(NOT TARGET ${target} OR target IN_LIST seen)
            continue()
        endif()
        if(target IN_LIST VALLORN_APPLICATION_LIBRARIES)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        list(APPEND seen ${target})
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# vallorn_test(NAME LABEL label [THREADS] [COST seconds] SOURCES ... [DEPS ...])
# A GoogleTest program whose cases become CTest tests carrying the label. THREADS marks a
# program of a part whose threads meet (the bus link and call logic, the media, the OSA layer,
# the device root's shared stores, the home link, the record stores, the windowing layer, the
# desktop's news): its tests carry the label `threads` too. COST is about how long its longest case
# takes: CTest starts the costliest tests first, and in a build folder without the times of an
# earlier run (a fresh clone's) it has only this to go by. The target tests_<label> builds a
# label's programs and the programs they start, for a build too slow to build everything
# (scripts/test's thread-sanitizer stage builds tests_threads and the end-to-end and call-window
# labels'). Every case runs in a process of its own, on a device root and local ports of its own
# (TempRoot, UsePrivatePorts), so that CTest runs them all side by side.
#
# Its sources are compiled as one file that includes them all: reading the GoogleTest headers
# takes most of a test file's compile time. That file names them by paths relative to itself,
# so that the compiler cache finds its object again from another clone of the checkout. Names
# at file scope (unnamed namespaces included) must therefore differ between a program's files.
function(vallorn_test name)
    cmake_parse_arguments(ARG "THREADS" "LABEL;COST" "SOURCES;DEPS" ${ARGN})
    set(includes "")
    foreach(source ${ARG_SOURCES})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        file(RELATIVE_PATH source ${CMAKE_CURRENT_BINARY_DIR} ${source})
        string(APPEND includes "#include \"${source}\"\n")
    endforeach()
    set(all_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cpp)
    file(CONFIGURE OUTPUT ${all_sources} CONTENT "${includes}")
    add_executable(${name} ${all_sources})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # g++ takes an included test file's fixtures in an unnamed namespace for a header's. The
    # test code itself is not optimised: what it tests is built as the preset says, in the
    # libraries and programs, and optimising the test code took most of a build.
    target_compile_options(${name} PRIVATE -O0 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # The C++ library first: otherwise a template member that GoogleTest leaves undefined is taken
    # from the first archive member that happens to instantiate it, with all that member needs.
    target_link_libraries(${name} PRIVATE stdc++ ${ARG_DEPS} test_harness GTest::gtest GTest::gmock GTest::gtest_main)
    vallorn_links_application(application "${ARG_DEPS}")
    if(application)
        target_link_libraries(${name} PRIVATE application_hooks)
    endif()
    # A sanitized program lists its tests slowly on a busy machine (the default allows 5 s).
    set(properties LABELS ${ARG_LABEL})
    if(ARG_COST)
        list(APPEND properties COST ${ARG_COST})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    set(labels ${ARG_LABEL})
    if(ARG_THREADS)
        # The discovery takes one label only: the second is set on the tests it found, by a file
        # CTest reads after the discovery's.
        list(APPEND labels threads)
        set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
        set(content "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
        file(CONFIGURE OUTPUT ${labels_file} CONTENT "${content}" @ONLY)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
    foreach(label ${labels})
        if(NOT TARGET tests_${label})
            add_custom_target(tests_${label})
        endif()
        add_dependencies(tests_${label} ${name})
    endforeach()
endfunction()

# vallorn_fuzzer(NAME SOURCES ... [DEPS ...] SEEDS dir [RUNS n])
# A libFuzzer target (sanitizer preset only), which sees the coverage of the libraries it links
# (the sanitizer preset compiles everything with -fsanitize=fuzzer-no-link). Its seeds (a
# folder, relative to its sources) are copied into the build folder, where libFuzzer adds what
# it finds. CTest runs it briefly over that corpus: 20000 inputs, or RUNS for a target whose
# inputs are slow (files written, threads woken). Like a test program, one that links an
# application library hands over the application's hooks before its first input.
function(vallorn_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS;RUNS" "SOURCES;DEPS" ${ARGN})
    if(NOT VALLORN_FUZZ)
        return()
    endif()
    if(NOT ARG_SEEDS)
        message(FATAL_ERROR "vallorn_fuzzer(${name}): a fuzz target needs SEEDS")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} -fsanitize=fuzzer)
    vallorn_links_application(application "${ARG_DEPS}")
    if(application)
        target_link_libraries(${name} PRIVATE application_hooks)
    endif()
    cmake_path(ABSOLUTE_PATH ARG_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE seeds)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(COPY ${seeds}/ DESTINATION ${corpus})
    # Where the seeds are, for bench/fuzz_edges, which starts each target from its seeds alone.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${name}.seeds CONTENT "${seeds}\n")
    set(runs 20000)
    if(ARG_RUNS)
        set(runs ${ARG_RUNS})
    endif()
    add_test(NAME fuzz.${name} COMMAND ${name} -runs=${runs} -max_len=4096 ${corpus})
    # A fuzzer keeps a core busy, unlike the other tests, which mostly wait: CTest runs twice as
    # many tests as there are cores (scripts/test) and counts a fuzzer as two.
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz PROCESSORS 2)
endfunction()

# vallorn_bench(NAME SOURCES ... [DEPS ...])
# A Google Benchmark program; CTest runs it once, briefly, so that it keeps working. Its main
# (bench/bench_outcome.cpp) ends with the status of the outcome: a benchmark that reports an
# error (a check of its output failed) fails the test, and one this machine cannot run (too few
# CPUs, a port taken) skips it, with the reason in its output.
set(VALLORN_BENCH_SKIPPED_STATUS 77)
function(vallorn_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT TARGET bench_outcome)
        add_library(bench_outcome STATIC ${PROJECT_SOURCE_DIR}/bench/bench_outcome.cpp)
        target_include_directories(bench_outcome PUBLIC ${PROJECT_SOURCE_DIR}/bench)
        target_compile_definitions(bench_outcome PUBLIC VALLORN_BENCH_SKIPPED_STATUS=${VALLORN_BENCH_SKIPPED_STATUS})
        target_link_libraries(bench_outcome PUBLIC benchmark::benchmark)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} bench_outcome)
    # Measured as the station runs them: with the application's hooks handed over.
    vallorn_links_application(application "${ARG_DEPS}")
    if(application)
        target_link_libraries(${name} PRIVATE application_hooks)
    endif()
    if(VALLORN_BUILD_TESTS)
        add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0.001)
        set_tests_properties(bench.${name} PROPERTIES LABELS bench SKIP_RETURN_CODE ${VALLORN_BENCH_SKIPPED_STATUS})
    endif()
endfunction()
