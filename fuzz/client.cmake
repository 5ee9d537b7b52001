# The session client's parser of generic server events.
qx_fuzz_target(fuzz_client_event_data ${CMAKE_CURRENT_SOURCE_DIR}/client/event_data.cpp DEPS qx_protocol)
