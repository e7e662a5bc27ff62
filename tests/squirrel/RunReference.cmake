# Runs one script of the Squirrel reference corpus through sqrun and compares what it prints with the
# output the reference interpreter gave for it.
#   -DSQRUN=<sqrun> -DREFERENCE=<corpus folder> -DNAME=<NN-topic> [-DCOMPILED=<file.cnut>] [-DSTREAM=1]
#   [-DRUNNER=<the reference's stream runner>]
# The script runs from inside the corpus folder under its bare file name, as the reference ran it. With
# COMPILED it is first compiled to that closure-stream file, which is then run in its place (and
# compared with compiled/NN-topic.out where the reference printed something else for its own stream).
# With STREAM the stream the reference wrote for the script, compiled/NN-topic.cnut, runs. With RUNNER
# the compiled stream runs on the reference's own program, which prints an uncaught error's line on
# standard output as the expected output has it.
# An expected output that ends in "ERROR: <message>" is an error no script catches: the run must fail,
# print everything before that line, and report the message on standard error.

# Deliberate deviations from the reference: script, the line the reference prints, the line we print,
# and why ours is the sound behaviour. Each replaces one line of the expected output.
set(deviations
    # script | reference line | our line | why
)

# Faults of the reference that we mend. No corpus script meets them (the corpus leaves them out); the
# project's conformance scripts named here show what we do instead.
set(mended
    # what the reference does | what we do | where it is shown
    "(-2147483647 - 1) / -1 and % -1 die with a floating point exception"
    "the quotient wraps to -2147483648, the remainder is 0" "conformance/arithmetic.nut"
    "\"abc\"[-1] computes len - index and reads past the string"
    "the index does not exist" "conformance/strings.nut"
    "array(-1) and resize(-1) allocate from a negative size"
    "\"negative array size\", \"negative size\"" "conformance/arrays.nut, array_delegates.nut"
    "an error raised in _cmp (in a comparison or a sort) is dropped and the items are ordered by address"
    "the error is the comparison's error" "conformance/classes.nut"
    "a compare function that resizes the array being sorted makes the sort read and write past its items"
    "the sort stops with \"array resized during sort\"" "conformance/array_delegates.nut"
    "calling a suspended thread starts the function again on top of its suspended frames; a thread calling itself calls whatever lies below its arguments"
    "\"cannot call a suspended thread\", \"cannot call a running thread\"" "conformance/threads.nut"
    "a string slice that starts before the beginning (\"ab\".slice(-3)) reads before the string"
    "\"slice out of range\"" "conformance/string_delegates.nut"
    "getstackinfos with a negative level (getstackinfos(-2)) reads outside the call stack"
    "null, as for a level above the outermost" "conformance/base_functions.nut"
    "an array slice that starts far before the beginning ([1, 2, 3].slice(-2147483647)) allocates for the whole range"
    "\"not enough memory\" beyond the most items an array holds" "conformance/array_delegates.nut"
)

if(NOT EXISTS ${REFERENCE}/${NAME}.nut)
    message("squirrel reference corpus not found at ${REFERENCE}: skipped")
    return()
endif()

set(run ${NAME}.nut)
set(expected_file ${REFERENCE}/${NAME}.out)
if(COMPILED)
    include(${CMAKE_CURRENT_LIST_DIR}/CompileScript.cmake)
    sq_compile_script(${SQRUN} ${REFERENCE} ${NAME} ${COMPILED})
    set(run ${COMPILED})
elseif(STREAM)
    set(run compiled/${NAME}.cnut)
endif()
if((COMPILED OR STREAM) AND EXISTS ${REFERENCE}/compiled/${NAME}.out)
    set(expected_file ${REFERENCE}/compiled/${NAME}.out)
endif()

file(READ ${expected_file} expected)
list(LENGTH deviations count)
if(count GREATER 0 AND NOT RUNNER)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 4)
        math(EXPR j "${i} + 1")
        math(EXPR k "${i} + 2")
        list(GET deviations ${i} script)
        list(GET deviations ${j} theirs)
        list(GET deviations ${k} ours)
        if(script STREQUAL NAME)
            string(REPLACE "${theirs}\n" "${ours}\n" expected "${expected}")
        endif()
    endforeach()
endif()

if(RUNNER)
    execute_process(
        COMMAND ${RUNNER} ${run}
        WORKING_DIRECTORY ${REFERENCE}
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        RESULT_VARIABLE rc)
    if(NOT out STREQUAL expected)
        message(FATAL_ERROR "${NAME}: the reference prints another output for our stream (exit ${rc}).\n--- expected\n${expected}\n--- got\n${out}\n--- stderr\n${err}")
    endif()
    return()
endif()
execute_process(
    COMMAND ${SQRUN} ${run}
    WORKING_DIRECTORY ${REFERENCE}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE rc)

set(uncaught "")
if(expected MATCHES "(^|\n)ERROR: ([^\n]*)\n$")
    set(uncaught "${CMAKE_MATCH_2}")
    string(LENGTH "${expected}" length)
    string(LENGTH "ERROR: ${uncaught}\n" tail)
    math(EXPR length "${length} - ${tail}")
    string(SUBSTRING "${expected}" 0 ${length} expected)
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${NAME}: standard output differs.\n--- expected\n${expected}\n--- got\n${out}\n--- stderr\n${err}")
endif()
if(uncaught STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "${NAME}: exit ${rc}\n--- stderr\n${err}")
    endif()
else()
    string(FIND "${err}" "${uncaught}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "${NAME}: expected a failure reporting \"${uncaught}\" (exit ${rc}).\n--- stderr\n${err}")
    endif()
endif()
