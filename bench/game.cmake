# One frame of the five-in-a-row board (1,739 batched cells and 200 marks) through the sprite
# engine, against a plain QPainter::drawPixmap loop over the same pixmaps into the same image.
qx_benchmark(bench_game SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/BenchGame.cpp DEPS qx_game Qt6::Widgets)
# A still draughts board in the desktop window for 10 s, against the same board with one man
# moving: the process's CPU as a share of a core and the frames painted.
qx_benchmark(bench_game_screen SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/BenchGameScreen.cpp DEPS qx_game Qt6::Widgets)
