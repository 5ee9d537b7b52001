#pragma once

#include <memory>

namespace peer {

class AdService;
class ConfigurationService;
class TestCertificateAuthority;

// The demo's ads: the chat and contact-list banners (in 5 s, on screen for 10 s, away for 20 s)
// with a pre-landing picture and a landing on a demo page, and the full-screen login ad, all
// named in the demo configuration.
class DemoAds {
public:
    DemoAds(const TestCertificateAuthority& authority, ConfigurationService& configuration);
    ~DemoAds();
    DemoAds(const DemoAds&) = delete;
    DemoAds& operator=(const DemoAds&) = delete;

    AdService& service() { return *service_; }

private:
    std::unique_ptr<AdService> service_;
};

} // namespace peer
