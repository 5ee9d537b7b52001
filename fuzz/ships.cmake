# What the game server sends a battleships game: every reply body as the link reads it for the
# screen, whose sea texts must all have passed their checks.
qx_fuzz_target(fuzz_ships_replies ${CMAKE_CURRENT_SOURCE_DIR}/ships/replies.cpp DEPS qx_game_ships)
# The screen's full-board and update handlers as far as the seas and fleets go: any sea
# dictionaries and result texts leave every cell and slot inside the game's 10 x 10 and ten.
qx_fuzz_target(fuzz_ships_seas ${CMAKE_CURRENT_SOURCE_DIR}/ships/seas.cpp DEPS qx_game_ships)
