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
# The compiler cache may have built an object in another checkout of the same code, so a file
# is known by the longest tail of its path that names a file of this checkout.
set(reached "")
foreach(entry IN LISTS covered)
    string(REPLACE "covered_in=" "" file "${entry}")
    cmake_path(NORMAL_PATH file)
    string(REGEX REPLACE "^/" "" rest "${file}")
    while(NOT rest STREQUAL "")
        if(EXISTS "${SOURCE_DIR}/${rest}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${rest}")
            if(NOT rest MATCHES "^tests/" AND rest MATCHES "\\.(c|cpp)$")
                list(APPEND reached "${rest}")
            endif()
            break()
        endif()
        string(FIND "${rest}" "/" slash)
        if(slash EQUAL -1)
            break()
        endif()
        math(EXPR slash "${slash} + 1")
        string(SUBSTRING "${rest}" ${slash} -1 rest)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES reached)
list(LENGTH reached files)
if(files EQUAL 0)
    message(FATAL_ERROR "${FUZZER}: its seeds cover no source file of ${SOURCE_DIR} outside tests/")
endif()
message(STATUS "${FUZZER}: its seeds cover functions in ${files} source files outside tests/")
