# cmake -DFUZZER=program -DCORPUS=dir -DSOURCE_DIR=checkout -P fuzz_edges.cmake
# Prints the edges a fuzz target covers over a corpus: libFuzzer's total, and the project's own
# share, the edges in the checkout's files outside tests/ (the system's code and its stand-ins,
# without the standard library's templates and the target's own file), with the files they lie in:
#   -- edges <total> own <edges> files <count>
include(${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage.cmake)
fuzz_coverage(${FUZZER} ${CORPUS} ${SOURCE_DIR} total funcs)
set(own 0)
set(files "")
foreach(entry IN LISTS funcs)
    string(REGEX MATCH "^(.*)\\|([0-9]+)$" parts "${entry}")
    set(file "${CMAKE_MATCH_1}")
    set(edges "${CMAKE_MATCH_2}")
    if(NOT file MATCHES "^tests/")
        math(EXPR own "${own} + ${edges}")
        list(APPEND files "${file}")
    endif()
endforeach()
list(REMOVE_DUPLICATES files)
list(LENGTH files count)
message(STATUS "edges ${total} own ${own} files ${count}")
