# What the ad services send: ad descriptions and the landing links of their "qxadv" scheme.
qx_fuzz_target(fuzz_ad_description ${CMAKE_CURRENT_SOURCE_DIR}/ads/ad_description.cpp DEPS qx_ads)
qx_fuzz_target(fuzz_ad_links ${CMAKE_CURRENT_SOURCE_DIR}/ads/ad_links.cpp DEPS qx_ads)
