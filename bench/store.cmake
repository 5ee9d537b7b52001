qx_benchmark(bench_store SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store/BenchStore.cpp
             DEPS qx_store SQLite::SQLite3 Qt6::Core)
