#pragma once

#include "accounts/QXBigAdLoader.h"

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/ui/Image.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

class QXContextMutable;

namespace net {
class HttpConnection;
} // namespace net

// The full-screen login ad's loader: the profile's description from the login-ad service, its
// portrait and landscape pictures at the screen's width and height, and the display and click
// counters (one of each at a time; a count sent off outlives the loader, see
// QXModuleMainView::updateCounterAtUrl). Held by the profile, which it tells how the load ended.
// Main thread only.
class QXBigAd : public QXBigAdLoader,
                public net::HttpConnectionDelegate,
                public std::enable_shared_from_this<QXBigAd> {
public:
    // A picture larger than this is not an ad picture: its load fails.
    static constexpr qsizetype kMaxImageBytes = 2 * 1024 * 1024;

    QXBigAd(std::weak_ptr<QXContextMutable> context, std::weak_ptr<QXBigAdDelegate> delegate);
    ~QXBigAd() override;

    void getDataForProfile(QXProfile& profile) override;
    void reset() override;

    const QVariantMap& adParameters() const { return adParameters_; }
    const ui::Image& portraitBanner() const { return portraitBanner_; }
    const ui::Image& landscapeBanner() const { return landscapeBanner_; }
    QString portraitBannerURL() const;
    QString landscapeBannerURL() const;
    QString hitURL() const;
    QString clickURL() const;
    QString landingStringURL() const;
    qreal portraitBannerWidth() const { return portraitBannerWidth_; }
    qreal landscapeBannerWidth() const { return landscapeBannerWidth_; }
    bool portraitBannerIsLoading() const { return portraitBannerIsLoading_; }
    bool landscapeBannerIsLoading() const { return landscapeBannerIsLoading_; }

    void loadPortraitBanner();
    void loadLandscapeBanner();
    void checkIfFinishedLoading();
    void updateHitCounter();
    void updateClickCounter();
    void didDisplay();

    void connectionDidReceiveResponse(net::HttpConnection& connection, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection& connection) override;
    void connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error) override;

private:
    struct Transfer {
        std::shared_ptr<net::HttpConnection> connection;
        QByteArray data;
        int statusCode = 0;
    };
    Transfer* transferOf(const net::HttpConnection& connection);
    void cancel(Transfer& transfer);
    std::shared_ptr<net::HttpConnection> startGet(const QString& url, const QString& paramsHeader);
    void loadBanner(Transfer& transfer, const QString& url, qreal width, bool& loading);
    void bannerEnded(Transfer& transfer, ui::Image& image, qreal width, bool& loading, bool succeeded);
    void updateCounter(std::weak_ptr<net::HttpConnection>& counter, const QString& url);
    void failed();

    std::weak_ptr<QXBigAdDelegate> delegate_;
    QVariantMap adParameters_;
    Transfer ad_;
    Transfer portrait_;
    Transfer landscape_;
    std::weak_ptr<net::HttpConnection> hitCounter_;
    std::weak_ptr<net::HttpConnection> clickCounter_;
    std::weak_ptr<QXContextMutable> context_;
    ui::Image portraitBanner_;
    ui::Image landscapeBanner_;
    bool portraitBannerIsLoading_ = false;
    bool landscapeBannerIsLoading_ = false;
    qreal portraitBannerWidth_;
    qreal landscapeBannerWidth_;
};
