# Compiles <dir>/<name>.nut with sqrun into the closure-stream file <stream>, run from inside <dir> so that
# the stream names its source as the script's bare file name; a compile failure fails the test.
function(sq_compile_script sqrun dir name stream)
    execute_process(
        COMMAND ${sqrun} -c ${name}.nut -o ${stream}
        WORKING_DIRECTORY ${dir}
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${name}: compiling failed (exit ${rc})\n${out}${err}")
    endif()
endfunction()
