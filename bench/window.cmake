# The desktop window over a chat with an animated emoticon: repaints, pixels painted and CPU
# time per animated second, repainting the whole window on every change against repainting
# what changed.
qx_benchmark(bench_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window/WindowRepaintBench.cpp
             DEPS qx_emoticons Qt6::Widgets)
