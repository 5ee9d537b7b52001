qx_benchmark(bench_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui/TableScrollBench.cpp DEPS qx_ui qx_foundation)
