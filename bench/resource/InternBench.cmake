# Preparing one small load-in-place image (relocation, interning of its tables, release of its
# pins) on one thread, against copying its bytes.
add_executable(intern_bench ${CMAKE_CURRENT_LIST_DIR}/InternBench.cpp)
target_link_libraries(intern_bench PRIVATE package_builder ekr_resource benchmark::benchmark)
