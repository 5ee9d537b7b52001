# A start's sweep for what killed writes left, over a data root of 100,000 files in 1,000
# folders, against merely listing the same tree.
qx_benchmark(bench_foundation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/foundation/BenchKeptFileLeftovers.cpp
             DEPS qx_foundation Qt6::Core)
