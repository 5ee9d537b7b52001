# A text round trip with the demo's Echo through the demo server on a kept record of 10,000
# exchanges, against the same on an empty record; and with 20,000 contacts against twelve.
qx_benchmark(bench_demo_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/demo/BenchDemoRecord.cpp
             DEPS qx_protocol qx_peer Qt6::Gui)
# The demo server's start on a record of a day's feed activity, against one of ten years.
qx_benchmark(bench_demo_start SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/demo/BenchDemoStart.cpp DEPS qx_peer Qt6::Gui)
# A 500 MB file of the demo's e-disc downloaded while another service answers, and the same file
# kept by an earlier run against the one uploaded in this run.
qx_benchmark(bench_demo_edisc SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/demo/BenchDemoEdisc.cpp DEPS qx_peer Qt6::Gui Qt6::Network)
