# The web apps' notification recipients picker opening over 5,000 contacts (sort keys, the
# locale's collation, the runs) against std::sort of the same key texts with QCollator and
# plain structs cut into runs.
qx_benchmark(bench_recipients_picker SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/webapps/BenchRecipientsPicker.cpp
             DEPS qx_webapps Qt6::Widgets)
