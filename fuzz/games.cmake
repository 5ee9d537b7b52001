# What the game sessions service and the game server send: the session answer as the game-server
# link reads it, and the game server's stream cut into messages and parsed.
qx_fuzz_target(fuzz_game_server_messages ${CMAKE_CURRENT_SOURCE_DIR}/games/server_messages.cpp DEPS qx_net)
qx_fuzz_target(fuzz_game_session_answer ${CMAKE_CURRENT_SOURCE_DIR}/games/session_answer.cpp DEPS qx_gamescore)
# The games' graphics archive: the check of its entries and the unpacking into a folder.
qx_fuzz_target(fuzz_game_graphics_archive ${CMAKE_CURRENT_SOURCE_DIR}/games/graphics_archive.cpp DEPS qx_gamescore)
