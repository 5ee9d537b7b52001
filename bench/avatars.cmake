# The avatar manager against plain Qt on the same loopback HTTPS avatar server: 2,000 pictures
# fetched through its queue, then read back by a new manager after a restart.
qx_benchmark(bench_avatars SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/avatars/BenchAvatars.cpp DEPS qx_status qx_peer Qt6::Widgets)
