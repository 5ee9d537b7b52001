# The recent list's merge of 1,000 stored active chats with 1,000 entries of the server's list
# and its re-sort, against the same data in a plain SQLite file joined and sorted by hand.
qx_benchmark(bench_recent SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recent/BenchRecent.cpp
             DEPS qx_recent SQLite::SQLite3 Qt6::Widgets)
