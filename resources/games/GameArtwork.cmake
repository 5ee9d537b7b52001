# The games' artwork, drawn at build time (see games/README.md): the "GameCenter" archives in
# QX_GAME_ARCHIVES_DIR (the demo server and the benchmarks serve them), and the game host's bar
# images the application's own images lack, compiled into qx_resources as "game_host_images".
# Included from resources/CMakeLists.txt, so that the generated images belong to qx_resources'
# own directory.
add_executable(qx-game-artwork
  ${CMAKE_CURRENT_LIST_DIR}/GameArtwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArtworkKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GamePictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PokerPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipsPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DraughtsPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BalloonsPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FiveInARowPictures.cpp)
target_link_libraries(qx-game-artwork PRIVATE Qt6::Gui PkgConfig::MINIZIP)

file(GLOB qx_game_artwork_tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tables/*.txt)
set(qx_game_artwork_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
# The pictures' texts are set in Inter (Debian package fonts-inter), or DejaVu Sans without it.
find_file(qx_game_artwork_face_regular NAMES Inter-Regular.otf Inter-Regular.ttf
          PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter NO_DEFAULT_PATH)
find_file(qx_game_artwork_face_bold NAMES Inter-Bold.otf Inter-Bold.ttf
          PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter NO_DEFAULT_PATH)
if(qx_game_artwork_face_regular AND qx_game_artwork_face_bold)
  set(qx_game_artwork_faces --face ${qx_game_artwork_face_regular} --face ${qx_game_artwork_face_bold})
else()
  set(qx_game_artwork_faces --face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                            --face /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
endif()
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
          --out ${QX_GAME_ARCHIVES_DIR} --font ${qx_game_artwork_font} ${qx_game_artwork_faces}
          --bundle ${qx_game_bundle_dir} ${qx_game_artwork_tables}
  DEPENDS qx-game-artwork ${qx_game_artwork_tables}
  COMMENT "Drawing the games' artwork"
  VERBATIM)
add_custom_target(qx_game_artwork ALL
  DEPENDS ${QX_GAME_ARCHIVES_DIR}/GameCenter.zip ${QX_GAME_ARCHIVES_DIR}/GameCenter-hd.zip ${qx_game_bundle_files})
qt_add_resources(qx_resources game_host_images PREFIX "/images" BASE ${qx_game_bundle_dir} FILES ${qx_game_bundle_files})

# The same archives drawn as flat boxes coloured by name, for the game screens' tests, which find
# pictures on a rendered screen by colour (`qx-game-artwork --colour NAME`).
set(QX_GAME_TEST_ARCHIVES_DIR ${QX_GAME_ARCHIVES_DIR}/boxes CACHE INTERNAL "Where the build puts the tests' GameCenter archives")
add_custom_command(
  OUTPUT ${QX_GAME_TEST_ARCHIVES_DIR}/GameCenter.zip ${QX_GAME_TEST_ARCHIVES_DIR}/GameCenter-hd.zip
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:qx-game-artwork>
          --out ${QX_GAME_TEST_ARCHIVES_DIR} --font ${qx_game_artwork_font} --boxes ${qx_game_artwork_tables}
  DEPENDS qx-game-artwork ${qx_game_artwork_tables}
  COMMENT "Drawing the games' test boxes"
  VERBATIM)
add_custom_target(qx_game_artwork_boxes
  DEPENDS ${QX_GAME_TEST_ARCHIVES_DIR}/GameCenter.zip ${QX_GAME_TEST_ARCHIVES_DIR}/GameCenter-hd.zip)
