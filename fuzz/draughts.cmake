# What the draughts game server sends, through the link's reply handler into the screen's board
# and move readers.
qx_fuzz_target(fuzz_draughts_replies ${CMAKE_CURRENT_SOURCE_DIR}/draughts/replies.cpp DEPS qx_game_draughts Qt6::Widgets)
