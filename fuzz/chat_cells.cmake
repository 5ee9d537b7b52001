# Answers of the link-preview service (outside pages) through storing and the thumbnail rewrite.
qx_fuzz_target(fuzz_chat_previews ${CMAKE_CURRENT_SOURCE_DIR}/chat_cells/previews.cpp DEPS qx_chats)
# Message bodies with attachments (texts from other users) through the cell's split and height.
qx_fuzz_target(fuzz_chat_cell_split ${CMAKE_CURRENT_SOURCE_DIR}/chat_cells/cell_split.cpp DEPS qx_chats Qt6::Widgets)
