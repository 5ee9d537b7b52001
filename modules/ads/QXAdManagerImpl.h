#pragma once

#include "shell/QXAdView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/ui/KeyboardObservation.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXAdViewImpl;

namespace net {
class HttpConnection;
} // namespace net

// A "qxadv" landing link that asks for a chat with a top-up message.
struct QXAdTopUpLink {
    qint64 uid = 0;
    QString message;
};

// The one ad manager of the process behind the banners (the shell knows it as QXAdManager):
// it fetches the ad description of a set of banner parameters, keeps it for the calendar day,
// hands it to every banner with the same parameters, counts the showings left, and keeps the
// live banners (weakly) so they can be paused and resumed together. Main thread only.
class QXAdManagerImpl : public QXAdManager,
                        public net::HttpConnectionDelegate,
                        public std::enable_shared_from_this<QXAdManagerImpl> {
public:
    static inline const QString kLocationKey = QStringLiteral("_adLocation");
    static inline const QString kPortraitWidthKey = QStringLiteral("portraitWidth");
    static inline const QString kLandscapeWidthKey = QStringLiteral("landscapeWidth");
    static inline const QString kChatsLocation = QStringLiteral("chats");
    static inline const QString kContactsLocation = QStringLiteral("contacts");
    // A description larger than this is not an ad description: the answer fails as invalid.
    static constexpr qsizetype kMaxDescriptionBytes = 64 * 1024;
    static constexpr qint64 kDescriptionLifetimeSeconds = 86400;

    // Made on first use, registered as the shell's ad manager and watching the keyboard.
    static std::shared_ptr<QXAdManagerImpl> defaultAdManager();
    // Start-up: the shell's banner maker and default ad manager.
    static void install();

    // The parameters key: a hash of a canonical text of the dictionary, so that banners whose
    // parameters print alike share the description.
    static quint32 paramsHash(const QVariantMap& params);

    // Without force: the stored description (empty when none). With force: starts a request
    // unless one runs for the same parameters, and answers empty.
    QVariantMap advertismentDataForParamsAndQXIdAndViewForceReload(const QVariantMap& params, qint64 qxId,
                                                                   QXAdViewImpl* view, bool forceReload);
    void didDisplayAdWithParams(const QVariantMap& params);

    // Whether a description is usable; fills in "delay", "interval" (0) and "close" (false).
    static bool validateAdsJSON(QVariantMap& description);
    static bool validateRequiredFields(const QVariantMap& description);
    // The description of an answer's bytes, validated and completed; none when not usable.
    static std::optional<QVariantMap> descriptionOfAnswer(const QByteArray& bytes);

    // The top-up request of a "qxadv" link; none for any other link (also for a "uid" that is
    // not a user number).
    static std::optional<QXAdTopUpLink> topUpLinkOfURL(const QString& url);
    // A top-up link opens the chat with the message in its input field (never sent by itself)
    // and answers true; any other link answers false.
    bool handleIfDOVOSchemaURL(const QString& url);

    void addObject(QXAdViewImpl* view);
    void removeObject(QXAdViewImpl* view);
    // Runs the operation on every live banner.
    void makeObjectsPerformSelectorWithObject(const std::function<void(QXAdViewImpl&)>& operation);
    void stopAllAds() override;
    void startAllAds() override;
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    // Sign-out: every request cancelled, every description and the last request time dropped,
    // every banner reset. Main thread only (so no lock).
    void reset();

    const QDateTime& lastRequestDate() const { return lastRequestDate_; }
    bool isRequestRunningForParams(const QVariantMap& params) const { return connections_.count(paramsHash(params)) > 0; }
    int liveViewCount() const;

    void connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection& connection) override;
    void connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error) override;

private:
    // The query of a banner's request (without the base URL).
    static QString queryForParams(const QVariantMap& params, qint64 qxId);
    void dropDescriptionsAfterTheDay();
    std::optional<quint32> keyOfConnection(const net::HttpConnection& connection) const;
    void requestFailed(quint32 key, net::HttpConnection& connection);

    std::vector<QPointer<QXAdViewImpl>> adViews_;
    std::map<quint32, QVariantMap> advertismentDatas_;
    std::map<quint32, std::shared_ptr<net::HttpConnection>> connections_;
    std::map<quint32, QByteArray> datas_;
    std::map<const net::HttpConnection*, QPointer<QXAdViewImpl>> views_;
    QDateTime lastRequestDate_;
    ui::KeyboardObservation keyboard_;
};
