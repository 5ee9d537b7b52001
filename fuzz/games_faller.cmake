# The balloon word game's replies from the game server: the entries built from "bs" and the
# calls the screen gets.
qx_fuzz_target(fuzz_game_faller_replies ${CMAKE_CURRENT_SOURCE_DIR}/games_faller/replies.cpp DEPS qx_game_faller)
# The same replies handed on to the balloon game's screen, whose players, balloons and states
# follow them.
qx_fuzz_target(fuzz_game_faller_screen ${CMAKE_CURRENT_SOURCE_DIR}/games_faller/screen.cpp DEPS qx_game_faller Qt6::Widgets)
