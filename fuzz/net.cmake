# Readers of what web servers answer, below every service: the decoder of compressed bodies and
# the "Set-Cookie" fields.
qx_fuzz_target(fuzz_content_decoder ${CMAKE_CURRENT_SOURCE_DIR}/net/content_decoder.cpp DEPS qx_net)
qx_fuzz_target(fuzz_set_cookie ${CMAKE_CURRENT_SOURCE_DIR}/net/set_cookie.cpp DEPS qx_net)
