# What the poker game server replies, as the poker link reads it for its table screen.
qx_fuzz_target(fuzz_poker_replies ${CMAKE_CURRENT_SOURCE_DIR}/poker/replies.cpp DEPS qx_game_poker)
# The same replies handed on to the poker table's screen, whose players, table and states follow
# them.
qx_fuzz_target(fuzz_game_poker_screen ${CMAKE_CURRENT_SOURCE_DIR}/games_poker/screen.cpp DEPS qx_game_poker Qt6::Widgets)
