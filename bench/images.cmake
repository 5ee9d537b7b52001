qx_benchmark(bench_images SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/images/BenchImages.cpp DEPS qx_status Qt6::Widgets)
