# The session client against a loopback server that drops it 1,000 times at random points:
# drops survived, logins, texts each way delivered exactly once, memory growth.
qx_benchmark(bench_reconnect SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reconnect/ReconnectSoakBench.cpp
             DEPS qx_protocol qx_peer)
