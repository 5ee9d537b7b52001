# What the poker game server replies, as the poker link reads it for its table screen.
qx_fuzz_target(fuzz_poker_replies ${CMAKE_CURRENT_SOURCE_DIR}/poker/replies.cpp DEPS qx_game_poker)
