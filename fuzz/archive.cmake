# Readers of what the online archive answers to the export of stored chats.
qx_fuzz_target(fuzz_archive_export_answers ${CMAKE_CURRENT_SOURCE_DIR}/archive/export_answers.cpp DEPS qx_archive)
