# The hits of an archive-wide search (25,000 texts of 500 interlocutors) found for each of the
# 500 listed interlocutors, against one plain walk over the same parsed answer.
qx_benchmark(bench_archive_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/archive/BenchArchiveSearch.cpp
             DEPS qx_archive)
