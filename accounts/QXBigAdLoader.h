#pragma once

#include <functional>
#include <memory>

class QXContextMutable;
class QXProfile;
class QXBigAdLoader;

// What the full-screen login ad's loader tells its profile.
class QXBigAdDelegate {
public:
    virtual ~QXBigAdDelegate() = default;
    virtual void bigAdDidDisplay(QXBigAdLoader&) {}
    virtual void bigAdFinishedLoading(QXBigAdLoader&) {}
    virtual void bigAdFailedToLoad(QXBigAdLoader&) {}
};

// The full-screen login ad's loader as the profile holds it; the ads subsystem makes the real
// one (QXBigAd) through the maker it registers at start-up.
class QXBigAdLoader {
public:
    using Maker = std::function<std::shared_ptr<QXBigAdLoader>(const std::shared_ptr<QXContextMutable>& context,
                                                                std::weak_ptr<QXBigAdDelegate> delegate)>;

    virtual ~QXBigAdLoader() = default;
    // Asks the login-ad service for the profile's ad.
    virtual void getDataForProfile(QXProfile& profile) = 0;
    // Every transfer cancelled, the images forgotten.
    virtual void reset() = 0;

    static void setMaker(Maker maker);
    // Null without a maker.
    static std::shared_ptr<QXBigAdLoader> make(const std::shared_ptr<QXContextMutable>& context,
                                               std::weak_ptr<QXBigAdDelegate> delegate);
};
