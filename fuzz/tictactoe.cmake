# What the five-in-a-row game server sends: a reply as the game's link reads it, with the board's
# field codes, the winning line and the move texts read as the game layer reads them.
qx_fuzz_target(fuzz_tictactoe_replies ${CMAKE_CURRENT_SOURCE_DIR}/tictactoe/replies.cpp DEPS qx_game_tictactoe)
