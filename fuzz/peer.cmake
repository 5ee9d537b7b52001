# What clients send the loopback web services: request heads and bodies, in any pieces.
qx_fuzz_target(fuzz_http_request_reader ${CMAKE_CURRENT_SOURCE_DIR}/peer/http_request_reader.cpp DEPS qx_peer)
