# The games' graphics: a 16 MB "-hd" archive of about 300 entries (the drawn images and filler)
# fetched from the loopback HTTPS peer and unpacked by the graphics controller, against a plain
# QNetworkAccessManager GET into memory and a plain minizip extraction loop.
qx_benchmark(bench_game_graphics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game_graphics/BenchGameGraphics.cpp
             DEPS qx_gamescore qx_peer Qt6::Widgets PkgConfig::MINIZIP)
if(TARGET bench_game_graphics)
  target_compile_definitions(bench_game_graphics PRIVATE QX_GAME_ARCHIVES_DIR="${QX_GAME_ARCHIVES_DIR}")
  add_dependencies(bench_game_graphics qx_game_artwork)
endif()
