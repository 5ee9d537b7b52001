# What reaches the application delegate from outside: "qx" links, push payloads, and the
# account pages' session-token answer.
qx_fuzz_target(fuzz_qx_links ${CMAKE_CURRENT_SOURCE_DIR}/applinks/qx_links.cpp DEPS qx_shell)
qx_fuzz_target(fuzz_push_payload ${CMAKE_CURRENT_SOURCE_DIR}/applinks/push_payload.cpp DEPS qx_shell)
qx_fuzz_target(fuzz_session_token ${CMAKE_CURRENT_SOURCE_DIR}/applinks/session_token.cpp DEPS qx_shell)
