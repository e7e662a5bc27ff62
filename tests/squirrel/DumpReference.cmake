# Compiles every script of the Squirrel reference corpus that has a reference stream into a closure stream
# of ours, and has the corpus folder's stream dumper check them all: each must parse to its last byte,
# every operand in range.
#   -DSQRUN=<sqrun> -DREFERENCE=<corpus folder> -DPYTHON=<python3> -DOUT=<folder for our streams>
#   [-DDUMPER=<cnutdump.py>, when it is not in the corpus folder]
include(${CMAKE_CURRENT_LIST_DIR}/CompileScript.cmake)
if(NOT DUMPER)
    set(DUMPER ${REFERENCE}/cnutdump.py)
endif()
file(MAKE_DIRECTORY ${OUT})
file(GLOB references ${REFERENCE}/compiled/*.cnut)
set(streams)
foreach(reference IN LISTS references)
    get_filename_component(name ${reference} NAME_WE)
    sq_compile_script(${SQRUN} ${REFERENCE} ${name} ${OUT}/${name}.cnut)
    list(APPEND streams ${OUT}/${name}.cnut)
endforeach()
if(NOT streams)
    message(FATAL_ERROR "no reference streams at ${REFERENCE}/compiled")
endif()
execute_process(
    COMMAND ${PYTHON} ${DUMPER} --verify ${streams}
    OUTPUT_VARIABLE dump
    ERROR_VARIABLE dump_err
    RESULT_VARIABLE rc)
string(REGEX MATCHALL ": ok \\(" passed "${dump}")
list(LENGTH passed passed_count)
list(LENGTH streams count)
if(NOT rc EQUAL 0 OR NOT passed_count EQUAL count)
    message(FATAL_ERROR "the stream dumper refuses some of our streams\n${dump}${dump_err}")
endif()
