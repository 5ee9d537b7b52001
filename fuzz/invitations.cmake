# What the invitations service answers and the invitations that server events carry.
qx_fuzz_target(fuzz_invitations_answers ${CMAKE_CURRENT_SOURCE_DIR}/invitations/answers.cpp DEPS qx_invitations)
