/*
 * Fetches a login ad in two stages over asynchronous HTTP: first the description for a profile,
 * then the pictures whose addresses that description holds. Each of the three downloads has its
 * own Transfer slot, and connection callbacks find their slot by the connection's address, so
 * callbacks of a dropped connection fall through. A picture's end clears its loading flag and
 * leads to checkIfFinishedLoading(), which reports to the weakly held delegate. The display and
 * click counters run apart from these slots.
 */
#include "modules/ads/QXBigAd.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdViewImageHandler.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/Screen.h"
#include "shell/QXModuleMainView.h"

#include <QUrl>

#include <cmath>

namespace {

// Gives an empty string for a missing key, a value that is not a string, or an `inner` key asked
// of something that is not a map. Callers therefore test for emptiness alone: a "hit" of 5 reads
// the same as no "hit".
QString descriptionText(const QVariantMap& description, const QString& key, const QString& inner = QString())
{
    QVariant value = description.value(key);
    if (!inner.isEmpty())
        value = value.typeId() == QMetaType::QVariantMap ? value.toMap().value(inner) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// The widths are in points and fixed here. The landscape picture spans the screen's longer side
// once the device is turned, so a 320 x 480 screen gives 320 for portrait and 480 for landscape.
QXBigAd::QXBigAd(std::weak_ptr<QXContextMutable> context, std::weak_ptr<QXBigAdDelegate> delegate)
    : delegate_(std::move(delegate)), context_(std::move(context)),
      portraitBannerWidth_(ui::Screen::mainScreen().bounds().width()),
      landscapeBannerWidth_(ui::Screen::mainScreen().bounds().height())
{
}

QXBigAd::~QXBigAd()
{
    reset();
}

QString QXBigAd::portraitBannerURL() const
{
    return descriptionText(adParameters_, QStringLiteral("banners"), QStringLiteral("portrait"));
}

QString QXBigAd::landscapeBannerURL() const
{
    return descriptionText(adParameters_, QStringLiteral("banners"), QStringLiteral("landscape"));
}

QString QXBigAd::hitURL() const
{
    return descriptionText(adParameters_, QStringLiteral("hit"));
}

QString QXBigAd::clickURL() const
{
    return descriptionText(adParameters_, QStringLiteral("click"));
}

QString QXBigAd::landingStringURL() const
{
    return descriptionText(adParameters_, QStringLiteral("landing"));
}

void QXBigAd::cancel(Transfer& transfer)
{
    if (transfer.connection)
        transfer.connection->cancel();
    // Emptying the slot also drops the bytes and status received so far, and makes transferOf()
    // miss the old connection if it still calls back.
    transfer = Transfer();
}

// Stops the downloads and forgets the pictures without telling the delegate. The description in
// adParameters_ stays until a new one is accepted.
void QXBigAd::reset()
{
    for (Transfer* transfer : {&ad_, &portrait_, &landscape_})
        cancel(*transfer);
    // A count still on its way goes on: the display or click it counts has happened. A new one
    // may start at once.
    hitCounter_.reset();
    clickCounter_.reset();
    portraitBannerIsLoading_ = false;
    landscapeBannerIsLoading_ = false;
    portraitBanner_ = ui::Image();
    landscapeBanner_ = ui::Image();
}

std::shared_ptr<net::HttpConnection> QXBigAd::startGet(const QString& url, const QString& paramsHeader)
{
    const QUrl address(url);
    // Null tells the caller that no callback will come, so it has to settle the load itself.
    if (url.isEmpty() || !address.isValid() || address.isRelative())
        return nullptr;
    net::HttpRequest request = qxGetRequestWithURL(address);
    if (!paramsHeader.isEmpty())
        request.setValueForHTTPHeaderField(paramsHeader, QXAdViewImageHandler::kParamsHeader);
    // The loader must already be owned by a shared_ptr: otherwise weak_from_this() is empty and
    // the connection has nobody to report to.
    auto connection = std::make_shared<net::HttpConnection>(request, weak_from_this());
    connection->start();
    return connection;
}

void QXBigAd::getDataForProfile(QXProfile& profile)
{
    const auto context = context_.lock();
    const auto configurator = context ? context->configurator() : nullptr;
    const QXAdEnvironment& environment = QXAdEnvironment::current();
    const QSizeF pixels = QXAdEnvironment::screenPixels();
    QString query = QString::asprintf("platform=iOS&version=%s&sizex=%f&sizey=%f&qxid=%s",
                                      qPrintable(environment.appVersion ? environment.appVersion() : QString()),
                                      pixels.width(), pixels.height(), qPrintable(profile.qxId()));
    // The map is walked in key order, so age precedes gender in the query.
    const QVariantMap pairs{{QStringLiteral("gender"), QString::asprintf("%i", int(profile.gender()))},
                            {QStringLiteral("age"), QString::asprintf("%i", int(profile.age()))}};
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        query += QLatin1Char('&') + qxStringByAddingPercentEscapes(it.key()) + QLatin1Char('=')
            + qxStringByAddingPercentEscapes(it.value().toString());
    // A second request replaces the first, whose late answer then matches no slot.
    cancel(ad_);
    const QString base = configurator ? configurator->loginAdsURL() : QString();
    // A lost context or an empty service address ends here as a failure, and the delegate hears of
    // it before this method returns.
    ad_.connection = base.isEmpty() ? nullptr : startGet(base + QLatin1Char('?') + query, QString());
    if (!ad_.connection)
        failed();
}

void QXBigAd::failed()
{
    if (const auto delegate = delegate_.lock())
        delegate->bigAdFailedToLoad(*this);
}

void QXBigAd::loadBanner(Transfer& transfer, const QString& url, qreal width, bool& loading)
{
    if (loading)
        return;
    if (!url.isEmpty()) {
        // The service is asked in pixels: a width of 320 points at scale 2 sends "fs=640x0".
        const int pixels = int(width * ui::Screen::mainScreen().scale());
        transfer = Transfer();
        transfer.connection = startGet(url, QString::asprintf("fs=%dx0", pixels));
        if (transfer.connection) {
            loading = true;
            return;
        }
    }
    checkIfFinishedLoading();
}

void QXBigAd::loadPortraitBanner()
{
    loadBanner(portrait_, portraitBannerURL(), portraitBannerWidth_, portraitBannerIsLoading_);
}

void QXBigAd::loadLandscapeBanner()
{
    loadBanner(landscape_, landscapeBannerURL(), landscapeBannerWidth_, landscapeBannerIsLoading_);
}

// One picture is enough for success. Success is reported in a later pass of the main queue,
// through a weak pointer so that a loader destroyed meanwhile reports nothing; failure is reported
// at once.
void QXBigAd::checkIfFinishedLoading()
{
    if (portraitBannerIsLoading_ || landscapeBannerIsLoading_)
        return;
    if (portraitBanner_ || landscapeBanner_) {
        std::weak_ptr<QXBigAd> weak = weak_from_this();
        fnd::dispatchMain([weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            if (const auto delegate = self->delegate_.lock())
                delegate->bigAdFinishedLoading(*self);
        });
        return;
    }
    failed();
}

void QXBigAd::updateCounter(std::weak_ptr<net::HttpConnection>& counter, const QString& url)
{
    // A live pointer means the previous count is still under way, and the new one is dropped. The
    // pointer is weak, so the place frees itself when the connection's owners let it go.
    if (!counter.expired())
        return;
    counter = QXModuleMainView::updateCounterAtUrl(url);
}

void QXBigAd::updateHitCounter()
{
    updateCounter(hitCounter_, hitURL());
}

void QXBigAd::updateClickCounter()
{
    updateCounter(clickCounter_, clickURL());
}

void QXBigAd::didDisplay()
{
    if (const auto delegate = delegate_.lock())
        delegate->bigAdDidDisplay(*this);
}

QXBigAd::Transfer* QXBigAd::transferOf(const net::HttpConnection& connection)
{
    for (Transfer* transfer : {&ad_, &portrait_, &landscape_})
        if (transfer->connection.get() == &connection)
            return transfer;
    return nullptr;
}

void QXBigAd::connectionDidReceiveResponse(net::HttpConnection& connection, const net::HttpResponse& response)
{
    if (Transfer* transfer = transferOf(connection))
        transfer->statusCode = response.statusCode();
}

void QXBigAd::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    Transfer* transfer = transferOf(connection);
    if (!transfer)
        return;
    const qsizetype limit = transfer == &ad_ ? QXAdManagerImpl::kMaxDescriptionBytes : kMaxImageBytes;
    // Checked before appending, so the buffer stays within the limit: a picture of exactly 2097152
    // bytes passes, one byte more fails.
    if (transfer->data.size() + chunk.size() > limit) {
        connection.cancel();
        // The failure path is run by hand after the cancel; it empties the slot, so a further
        // callback from this connection changes nothing.
        connectionDidFailWithError(connection, fnd::Error());
        return;
    }
    transfer->data += chunk;
}

void QXBigAd::bannerEnded(Transfer& transfer, ui::Image& image, qreal width, bool& loading, bool succeeded)
{
    // The slot is emptied before the delegate can be reached, so a load started from there finds
    // it free.
    const Transfer ended = std::exchange(transfer, Transfer());
    image = ui::Image();
    if (succeeded && ended.statusCode == 200) {
        const ui::Image decoded = ui::Image::imageWithDataScale(ended.data, ui::Screen::mainScreen().scale());
        // The width must match in points. At scale 2 with 320 wanted, 640 pixels give 320 and
        // pass, while 639 give 319.5 and are refused, since the difference must be below 0.5.
        if (decoded && std::abs(decoded.size().width() - width) < 0.5)
            image = decoded;
    }
    // Must come before the check, which does nothing while a flag is up.
    loading = false;
    checkIfFinishedLoading();
}

void QXBigAd::connectionDidFinishLoading(net::HttpConnection& connection)
{
    Transfer* transfer = transferOf(connection);
    if (!transfer)
        return;
    if (transfer == &portrait_) {
        bannerEnded(portrait_, portraitBanner_, portraitBannerWidth_, portraitBannerIsLoading_, true);
        return;
    }
    if (transfer == &landscape_) {
        bannerEnded(landscape_, landscapeBanner_, landscapeBannerWidth_, landscapeBannerIsLoading_, true);
        return;
    }
    const Transfer answer = std::exchange(ad_, Transfer());
    const std::optional<QVariantMap> description =
        answer.statusCode == 200 ? QXAdManagerImpl::descriptionOfAnswer(answer.data) : std::nullopt;
    // A status other than 200 fails like an unreadable answer, and the earlier description is left
    // in place.
    if (!description) {
        failed();
        return;
    }
    // Stored first, because both loads below read their addresses from it.
    adParameters_ = *description;
    loadPortraitBanner();
    loadLandscapeBanner();
}

void QXBigAd::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&)
{
    Transfer* transfer = transferOf(connection);
    if (!transfer)
        return;
    if (transfer == &portrait_) {
        bannerEnded(portrait_, portraitBanner_, portraitBannerWidth_, portraitBannerIsLoading_, false);
    } else if (transfer == &landscape_) {
        bannerEnded(landscape_, landscapeBanner_, landscapeBannerWidth_, landscapeBannerIsLoading_, false);
    } else {
        ad_ = Transfer();
        failed();
    }
}
