# Decoders of outside input in the platform foundation.
qx_fuzz_target(fuzz_base64 ${CMAKE_CURRENT_SOURCE_DIR}/foundation/base64.cpp DEPS qx_foundation)
