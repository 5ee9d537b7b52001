# Chat texts with emoticons: refactoring, line heights and label drawing against plain Qt text
# handling of the same texts.
qx_benchmark(bench_emoticons SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/emoticons/EmoticonsBench.cpp
             DEPS qx_emoticons Qt6::Widgets)
