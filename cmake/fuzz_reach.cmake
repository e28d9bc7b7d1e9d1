# cmake -DFUZZER=program -DSEEDS=dir -DSOURCE_DIR=checkout -P fuzz_reach.cmake
# Runs a fuzz target over its seeds alone and fails unless they cover a function in a source
# file of the checkout outside tests/: a target whose libraries were built without coverage
# sees only its own file (and the headers it includes), and libFuzzer then explores blind.
include(${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage.cmake)
fuzz_coverage(${FUZZER} ${SEEDS} ${SOURCE_DIR} total funcs)
set(reached "")
foreach(entry IN LISTS funcs)
    string(REGEX REPLACE "\\|[0-9]+$" "" file "${entry}")
    if(NOT file MATCHES "^tests/" AND file MATCHES "\\.(c|cpp)$")
        list(APPEND reached "${file}")
    endif()
endforeach()
list(REMOVE_DUPLICATES reached)
list(LENGTH reached files)
if(files EQUAL 0)
    message(FATAL_ERROR "${FUZZER}: its seeds cover no source file of ${SOURCE_DIR} outside tests/")
endif()
message(STATUS "${FUZZER}: its seeds cover functions in ${files} source files outside tests/")
