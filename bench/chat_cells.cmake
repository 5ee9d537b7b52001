# Message cell row heights against QTextLayout breaking the same bodies at the same width.
qx_benchmark(bench_chat_cells SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat_cells/BenchChatCells.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)
