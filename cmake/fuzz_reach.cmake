# cmake -DFUZZER=program -DSEEDS=dir -DSOURCE_DIR=checkout -P fuzz_reach.cmake
# Runs a fuzz target over its seeds alone and fails unless they cover a function in a source
# file of the checkout outside tests/: a target whose libraries were built without coverage
# sees only its own file (and the headers it includes), and libFuzzer then explores blind.
execute_process(COMMAND ${FUZZER} -runs=0 -print_coverage=1 ${SEEDS}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed over its seeds (${status}):\n${out}")
endif()
# "COVERED_FUNC: hits: 3 edges: 5/9 Name(args) /path/file.cpp:12": the file of each.
string(REGEX REPLACE "COVERED_FUNC: [^\n]* (/[^ \n]*):[0-9]+\n" "covered_in=\\1\n" out "${out}")
string(REGEX MATCHALL "covered_in=[^\n]*" covered "${out}")
set(tests_dir "${SOURCE_DIR}/tests")
set(reached "")
foreach(entry IN LISTS covered)
    string(REPLACE "covered_in=" "" file "${entry}")
    cmake_path(NORMAL_PATH file)
    cmake_path(IS_PREFIX SOURCE_DIR "${file}" in_checkout)
    cmake_path(IS_PREFIX tests_dir "${file}" in_tests)
    if(in_checkout AND NOT in_tests AND file MATCHES "\\.(c|cpp)$")
        list(APPEND reached "${file}")
    endif()
endforeach()
list(REMOVE_DUPLICATES reached)
list(LENGTH reached files)
if(files EQUAL 0)
    message(FATAL_ERROR "${FUZZER}: its seeds cover no source file of ${SOURCE_DIR} outside tests/")
endif()
message(STATUS "${FUZZER}: its seeds cover functions in ${files} source files outside tests/")
