# Runs one conformance script through sqrun and compares what it prints with the expected output.
#   -DSQRUN=<sqrun> -DSCRIPT=<file.nut> [-DCOMPILED=<file.cnut>]
# <name>.expected holds the expected standard output. When <name>.expected_stderr exists the run must
# fail with that on standard error; otherwise it must succeed and write nothing there. With COMPILED the
# script is first compiled to that closure-stream file, which is then run in its place.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(run ${name}.nut)
if(COMPILED)
    include(${CMAKE_CURRENT_LIST_DIR}/CompileScript.cmake)
    sq_compile_script(${SQRUN} ${dir} ${name} ${COMPILED})
    set(run ${COMPILED})
endif()
execute_process(
    COMMAND ${SQRUN} ${run}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE rc)
file(READ ${dir}/${name}.expected expected)
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${name}: standard output differs.\n--- expected\n${expected}\n--- got\n${out}\n--- stderr\n${err}")
endif()
if(EXISTS ${dir}/${name}.expected_stderr)
    file(READ ${dir}/${name}.expected_stderr expected_err)
    if(rc EQUAL 0 OR NOT err STREQUAL expected_err)
        message(FATAL_ERROR "${name}: expected failure (exit ${rc}).\n--- expected stderr\n${expected_err}\n--- got\n${err}")
    endif()
elseif(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${name}: exit ${rc}\n--- stderr\n${err}")
endif()
