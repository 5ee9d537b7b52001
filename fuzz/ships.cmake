# What the game server sends a battleships game: every reply body as the link reads it for the
# screen, whose sea texts must all have passed their checks.
qx_fuzz_target(fuzz_ships_replies ${CMAKE_CURRENT_SOURCE_DIR}/ships/replies.cpp DEPS qx_game_ships)
