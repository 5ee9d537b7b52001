# The IM receive path (framing, dispatch, decoding) against bare decoding of the same bodies.
qx_benchmark(bench_protocol SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/protocol/ReceivePathBench.cpp DEPS qx_protocol)
