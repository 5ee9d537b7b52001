# Readers of what the IM server and its load balancer send.
qx_fuzz_target(fuzz_protocol_frames ${CMAKE_CURRENT_SOURCE_DIR}/protocol/frames.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_protocol_bodies ${CMAKE_CURRENT_SOURCE_DIR}/protocol/bodies.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_unified_id ${CMAKE_CURRENT_SOURCE_DIR}/protocol/unified_id.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_load_balancer_reply ${CMAKE_CURRENT_SOURCE_DIR}/protocol/load_balancer_reply.cpp DEPS qx_protocol)
# Embedded images a contact sends in pieces: file names chosen by the peer, pieces on disk.
qx_fuzz_target(fuzz_embedded_images ${CMAKE_CURRENT_SOURCE_DIR}/protocol/embedded_images.cpp DEPS qx_protocol)
