# A 10,000-entry e-disc folder answer taken by the handler and the manager (parse, child paths,
# order, cache write) against QJsonDocument, plain-string paths, std::sort with a QCollator and
# QJsonDocument::toJson into a QSaveFile.
qx_benchmark(bench_edisc_folder SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/edisc/BenchEdiscFolder.cpp
             DEPS qx_edisc Qt6::Widgets)
# 64 MiB uploaded from a path until cached and downloaded into the cache through the manager and
# the loopback e-disc over TLS, against QNetworkAccessManager PUT from and GET into a QFile.
qx_benchmark(bench_edisc_transfer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/edisc/BenchEdiscTransfer.cpp
             DEPS qx_edisc qx_peer Qt6::Widgets Qt6::Network)
# The e-disc file-list screen on a 10,000-entry folder: the list update, first paint and a scroll
# from the first row to the last, against a QListView over a QStandardItemModel of the same rows.
qx_benchmark(bench_edisc_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/edisc/BenchEdiscList.cpp
             DEPS qx_edisc qx_peer qx_resources Qt6::Widgets Qt6::Network)
