# Pictures from peers and web services, decoded by the picture cache and the view layer.
qx_fuzz_target(fuzz_image_decoding ${CMAKE_CURRENT_SOURCE_DIR}/images/image_decoding.cpp DEPS qx_status qx_ui)
