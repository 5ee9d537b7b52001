# The recent list's merge of 1,000 stored active chats with 1,000 entries of the server's list
# and its re-sort, against the same data in a plain SQLite file joined and sorted by hand.
qx_benchmark(bench_recent SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recent/BenchRecent.cpp
             DEPS qx_recent SQLite::SQLite3 Qt6::Widgets)

# The chat line of a server notification leaving the recent list, found among 100,000 stored
# messages, against a plain SQLite query narrowing by the same texts.
qx_benchmark(bench_recent_notification_line SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recent/BenchNotificationLine.cpp
             DEPS qx_recent SQLite::SQLite3 Qt6::Widgets)
