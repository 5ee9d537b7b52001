#pragma once

#include "modules/ads/QXAdViewImpl.h"
#include "tests/peer/AdService.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace ads_test {

// Takes a screen's banner through its description and picture until it shows, the clock moved
// by `advance` (seconds) as each step waits for it. Call inside ASSERT_NO_FATAL_FAILURE.
inline void bringBannerIn(QXAdViewImpl* banner, peer::AdService& ads, const QString& place,
                          const std::function<void(double)>& advance)
{
    ASSERT_TRUE(banner);
    if (ads.queries(place).isEmpty())
        banner->continueDisplay();
    ASSERT_TRUE(qxtest::runUntil([&] { return !banner->advertismentData().isEmpty(); }));
    advance(2.1);
    ASSERT_TRUE(qxtest::runUntil([&] { return banner->portraitBanner().state() == QXAdViewImageHandler::Loaded; }));
    advance(5.1);
    ASSERT_TRUE(banner->isShowed());
}

} // namespace ads_test
