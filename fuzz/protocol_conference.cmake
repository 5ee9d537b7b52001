# Conference records and vectors, and the bodies of conference texts, membership notices,
# texts from phones, server events, error reports, the access token and account settings.
qx_fuzz_target(fuzz_conference_records ${CMAKE_CURRENT_SOURCE_DIR}/protocol_conference/records.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_conference_vectors ${CMAKE_CURRENT_SOURCE_DIR}/protocol_conference/vectors.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_conference_bodies ${CMAKE_CURRENT_SOURCE_DIR}/protocol_conference/bodies.cpp DEPS qx_protocol)
