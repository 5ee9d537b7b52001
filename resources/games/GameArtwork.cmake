# The games' artwork, drawn at build time (see games/README.md): the "GameCenter" archives in
# QX_GAME_ARCHIVES_DIR (the demo server and the benchmarks serve them), and the game host's bar
# images the application's own images lack, compiled into qx_resources as "game_host_images".
# Included from resources/CMakeLists.txt, so that the generated images belong to qx_resources'
# own directory.
add_executable(qx-game-artwork ${CMAKE_CURRENT_LIST_DIR}/GameArtwork.cpp)
target_link_libraries(qx-game-artwork PRIVATE Qt6::Gui PkgConfig::MINIZIP)

file(GLOB qx_game_artwork_tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tables/*.txt)
set(qx_game_artwork_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
set(QX_GAME_ARCHIVES_DIR ${CMAKE_CURRENT_BINARY_DIR}/games CACHE INTERNAL "Where the build puts the GameCenter archives")
set(qx_game_bundle_dir ${QX_GAME_ARCHIVES_DIR}/bundle)

set(qx_game_bundle_files)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/tables/bundle.txt qx_game_bundle_lines REGEX "^[A-Za-z0-9_]+\\.png")
foreach(line IN LISTS qx_game_bundle_lines)
  string(REGEX MATCH "^[A-Za-z0-9_]+" base "${line}")
  list(APPEND qx_game_bundle_files ${qx_game_bundle_dir}/${base}.png ${qx_game_bundle_dir}/${base}@2x.png)
endforeach()

add_custom_command(
  OUTPUT ${QX_GAME_ARCHIVES_DIR}/GameCenter.zip ${QX_GAME_ARCHIVES_DIR}/GameCenter-hd.zip ${qx_game_bundle_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:qx-game-artwork>
          --out ${QX_GAME_ARCHIVES_DIR} --font ${qx_game_artwork_font} --bundle ${qx_game_bundle_dir}
          ${qx_game_artwork_tables}
  DEPENDS qx-game-artwork ${qx_game_artwork_tables}
  COMMENT "Drawing the games' artwork"
  VERBATIM)
add_custom_target(qx_game_artwork ALL
  DEPENDS ${QX_GAME_ARCHIVES_DIR}/GameCenter.zip ${QX_GAME_ARCHIVES_DIR}/GameCenter-hd.zip ${qx_game_bundle_files})
qt_add_resources(qx_resources game_host_images PREFIX "/images" BASE ${qx_game_bundle_dir} FILES ${qx_game_bundle_files})
