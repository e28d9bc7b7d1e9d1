# Included by the scripts that look at what a fuzz target covers.
#
# fuzz_coverage(FUZZER CORPUS SOURCE_DIR TOTAL_VAR FUNCS_VAR)
# Runs the target once over the corpus (no fuzzing) and lets libFuzzer name the functions it
# covered (their files come from llvm-symbolizer). TOTAL_VAR: the edges libFuzzer counts, the
# standard library's inlined templates and the target's own file among them; FUNCS_VAR: one
# "file|edges" entry per covered function whose file is one of the checkout, with its path
# relative to the checkout.
function(fuzz_coverage fuzzer corpus source_dir total_var funcs_var)
    execute_process(COMMAND ${fuzzer} -runs=0 -print_coverage=1 ${corpus}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${fuzzer} failed over ${corpus} (${status}):\n${out}")
    endif()
    string(REGEX MATCH "INITED cov: ([0-9]+)" inited "${out}")
    set(total "${CMAKE_MATCH_1}")
    # "COVERED_FUNC: hits: 3 edges: 5/9 Name(args) /path/file.cpp:12": the edges and the file.
    string(REGEX REPLACE "COVERED_FUNC: hits: [0-9]+ edges: ([0-9]+)/[0-9]+ [^\n]* (/[^ \n]*):[0-9]+\n"
           "covered=\\2|\\1\n" out "${out}")
    string(REGEX MATCHALL "covered=[^\n]*" covered "${out}")
    set(funcs "")
    foreach(entry IN LISTS covered)
        string(REGEX MATCH "^covered=(.*)\\|([0-9]+)$" parts "${entry}")
        set(edges "${CMAKE_MATCH_2}")
        set(file "${CMAKE_MATCH_1}")
        # The compiler cache may have built an object in another checkout of the same code, so a
        # file is known by the longest tail of its path that names a file of this checkout. Each
        # path is looked up once.
        string(MD5 key "${file}")
        if(NOT DEFINED checkout_${key})
            cmake_path(NORMAL_PATH file)
            string(REGEX REPLACE "^/" "" rest "${file}")
            set(checkout_${key} "")
            while(NOT rest STREQUAL "")
                if(EXISTS "${source_dir}/${rest}" AND NOT IS_DIRECTORY "${source_dir}/${rest}")
                    set(checkout_${key} "${rest}")
                    break()
                endif()
                string(FIND "${rest}" "/" slash)
                if(slash EQUAL -1)
                    break()
                endif()
                math(EXPR slash "${slash} + 1")
                string(SUBSTRING "${rest}" ${slash} -1 rest)
            endwhile()
        endif()
        if(NOT checkout_${key} STREQUAL "")
            list(APPEND funcs "${checkout_${key}}|${edges}")
        endif()
    endforeach()
    set(${total_var} "${total}" PARENT_SCOPE)
    set(${funcs_var} "${funcs}" PARENT_SCOPE)
endfunction()
