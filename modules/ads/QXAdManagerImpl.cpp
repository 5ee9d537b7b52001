/*
 * Fetches ad descriptions over HTTP and shares them among banners, keyed by a hash of the banner's
 * parameters. A forced call to advertismentDataForParamsAndQXIdAndViewForceReload starts a
 * request, the connection callbacks gather and check the answer, and the banners are then told the
 * hash so that they can read the stored description with an unforced call. connections_ and datas_
 * share that key, while views_ goes by connection address; the three are filled and emptied
 * together. The same object also parses top-up links and passes start, stop, keyboard and reset
 * calls on to the live banners.
 */
#include "modules/ads/QXAdManagerImpl.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdViewImpl.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "modules/chats/QXChatsCaller.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpConnection.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

const QString kBanners = QStringLiteral("banners");
const QString kLanding = QStringLiteral("landing");
const QString kShow = QStringLiteral("show");
const QString kRepeat = QStringLiteral("repeat");
const QString kDelay = QStringLiteral("delay");
const QString kInterval = QStringLiteral("interval");
const QString kClose = QStringLiteral("close");
const QString kPortrait = QStringLiteral("portrait");
const QString kLandscape = QStringLiteral("landscape");

// JSON numbers and booleans are both numbers to the ad service, as they were to the original
// reader of these descriptions.
bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Bool;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool isDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// One stable text per dictionary: keys in order, each value printed by its kind.
void printCanonical(const QVariant& value, QString& out)
{
    // For example, {"b": true, "a": [1, "x"]} prints as {"a"=(1,x,);"b"=1;}, whatever order the
    // keys were inserted in.
    if (isDictionary(value)) {
        const QVariantMap map = value.toMap();
        out += QLatin1Char('{');
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += QLatin1Char('"') + it.key() + QStringLiteral("\"=");
            printCanonical(it.value(), out);
            out += QLatin1Char(';');
        }
        out += QLatin1Char('}');
    } else if (value.typeId() == QMetaType::QVariantList) {
        out += QLatin1Char('(');
        for (const QVariant& item : value.toList()) {
            printCanonical(item, out);
            out += QLatin1Char(',');
        }
        out += QLatin1Char(')');
    } else if (value.typeId() == QMetaType::Bool) {
        out += value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (isNumber(value)) {
        // Seventeen significant digits keep two different doubles apart, while an integer 1 and a
        // double 1.0 both print as 1 and so share a key.
        out += QString::number(value.toDouble(), 'g', 17);
    } else {
        out += value.toString();
    }
}

// A number of the description (a Boolean counts as 0 or 1), finite and at least `minimum`: a
// negative time or count, NaN or an infinity would make a banner cycle at the timers' floor or
// never stop counting. Times too long for the clock stay: the timers hold them as the longest.
std::optional<double> checkedValue(const QVariant& value, double minimum)
{
    const QVariant number = value.typeId() == QMetaType::Bool ? QVariant(int(value.toBool())) : value;
    return qxCheckedNumber<double>(number, minimum);
}

// A missing value, or one that is no number, becomes 0 and passes; a number that is present but
// negative or not finite fails the whole description. So "delay": "5" turns into 0, but "delay":
// -5 is refused.
bool readNonNegative(QVariantMap& description, const QString& key)
{
    const QVariant value = description.value(key);
    if (!isNumber(value)) {
        description.insert(key, 0.0);
        return true;
    }
    return checkedValue(value, 0.0).has_value();
}

const QRegularExpression& userNumberPattern()
{
    // One to eleven digits with no leading zero, and nothing before or after them, not even a
    // final line break. The largest match, 99999999999, fits a qint64, which topUpLinkOfURL relies
    // on when it converts.
    static const QRegularExpression pattern(QStringLiteral("\\A[1-9][0-9]{0,10}\\z"));
    return pattern;
}

} // namespace

std::shared_ptr<QXAdManagerImpl> QXAdManagerImpl::defaultAdManager()
{
    static std::shared_ptr<QXAdManagerImpl> manager;
    if (!manager) {
        manager = std::make_shared<QXAdManagerImpl>();
        // Needs the finished shared pointer, so it cannot move into the constructor. The static is
        // already set here, so this part runs once.
        manager->keyboard_.start(manager, &QXAdManagerImpl::keyboardWillShow, &QXAdManagerImpl::keyboardWillHide);
        QXAdManager::setDefaultAdManager(manager);
    }
    return manager;
}

void QXAdManagerImpl::install()
{
    QXAdView::setMaker([](const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                          QXModuleController* moduleController) -> QXAdView* {
        return new QXAdViewImpl(params, location, orientation, moduleController);
    });
    defaultAdManager();
}

quint32 QXAdManagerImpl::paramsHash(const QVariantMap& params)
{
    QString text;
    printCanonical(params, text);
    // The key is the first four bytes of the SHA-1 digest, highest byte first: 01 02 03 04 gives
    // 0x01020304. The casts through quint8 matter where char is signed, since a byte such as F0
    // would otherwise widen to FFFFFFF0 and overwrite the higher bytes.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    return (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) | (quint32(quint8(digest[2])) << 8)
        | quint32(quint8(digest[3]));
}

// Runs before each lookup and empties the whole table at once, as one date stands for all
// descriptions. An invalid date means no usable answer has come since the start or the last reset.
void QXAdManagerImpl::dropDescriptionsAfterTheDay()
{
    if (!lastRequestDate_.isValid())
        return;
    const QDateTime now = fnd::Clock::shared()->now();
    // Both tests are needed. An answer of 23:50 read at 00:10 is only 1200 seconds old, but the
    // local day has changed; one read exactly a month later has the same day number, and only the
    // elapsed time shows its age.
    if (lastRequestDate_.secsTo(now) > kDescriptionLifetimeSeconds
        || lastRequestDate_.toLocalTime().date().day() != now.toLocalTime().date().day())
        advertismentDatas_.clear();
}

QVariantMap QXAdManagerImpl::advertismentDataForParamsAndQXIdAndViewForceReload(const QVariantMap& params, qint64 qxId,
                                                                                QXAdViewImpl* view, bool forceReload)
{
    dropDescriptionsAfterTheDay();
    const quint32 key = paramsHash(params);
    // The plain lookup never touches the network. Empty means that nothing is stored for these
    // parameters, and the banner has to ask again with force.
    if (!forceReload) {
        const auto found = advertismentDatas_.find(key);
        return found == advertismentDatas_.end() ? QVariantMap() : found->second;
    }
    // One request per key. A second banner with the same parameters is not noted as the asker; it
    // gets the description through the reload call that goes to all live banners when the answer
    // arrives.
    if (connections_.count(key))
        return {};
    const auto context = QXAdEnvironment::current().context ? QXAdEnvironment::current().context() : nullptr;
    const auto configurator = context ? context->configurator() : nullptr;
    if (!configurator) {
        // Signed out: nothing to ask; the banner tries again later.
        if (view)
            view->stopAndDelayNextRequest();
        return {};
    }
    // Any location other than chats, a missing one included, uses the contacts address.
    const QString base = params.value(kLocationKey).toString() == kChatsLocation ? configurator->chatAdsURL()
                                                                                 : configurator->contactsAdsURL();
    // The base is tested on its own because "?platform=iOS" is still a valid relative URL, so
    // isValid alone would let an empty base through.
    const QUrl url(base + QLatin1Char('?') + queryForParams(params, qxId));
    if (base.isEmpty() || !url.isValid()) {
        if (view)
            view->stopAndDelayNextRequest();
        return {};
    }
    // The manager owns the connection, so it passes itself only as a weak pointer; a strong one
    // could make the two keep each other alive.
    auto connection = std::make_shared<net::HttpConnection>(qxGetRequestWithURL(url), weak_from_this());
    // The tables are filled before start, because the callbacks find their key through
    // connections_ and do nothing for a connection that is not there. The view is held weakly and
    // reads as null once the banner is destroyed.
    connections_[key] = connection;
    datas_[key] = QByteArray();
    views_[connection.get()] = view;
    connection->start();
    return {};
}

// Builds the fixed fields first, then the banner's own parameters in key order with both key and
// value escaped. Sizes are in pixels and printed with six decimals, so a width of 640 becomes
// sizex=640.000000.
QString QXAdManagerImpl::queryForParams(const QVariantMap& params, qint64 qxId)
{
    const QXAdEnvironment& environment = QXAdEnvironment::current();
    const QSizeF pixels = QXAdEnvironment::screenPixels();
    QString query = QString::asprintf("platform=%s&version=%s&sizex=%f&sizey=%f&qxid=%d", "iOS",
                                      qPrintable(environment.appVersion ? environment.appVersion() : QString()),
                                      pixels.width(), pixels.height(), int(qxId));
    // The location and the two widths stay out of the query but remain part of paramsHash, which
    // sees the full map. Banners that differ only in these therefore keep separate descriptions.
    QVariantMap pairs = params;
    pairs.remove(kLocationKey);
    pairs.remove(kPortraitWidthKey);
    pairs.remove(kLandscapeWidthKey);
    const auto context = environment.context ? environment.context() : nullptr;
    const auto profile = context ? context->profile() : nullptr;
    // Inserting replaces a "gender" or "age" that the banner's parameters may already hold.
    // Without a profile both are sent as 0.
    pairs.insert(QStringLiteral("gender"), QString::asprintf("%i", profile ? int(profile->gender()) : 0));
    pairs.insert(QStringLiteral("age"), QString::asprintf("%i", profile ? int(profile->age()) : 0));
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        query += QLatin1Char('&') + qxStringByAddingPercentEscapes(it.key()) + QLatin1Char('=')
            + qxStringByAddingPercentEscapes(it.value().toString());
    return query;
}

// Counts down in the stored description itself, so banners with equal parameters use up the same
// showings. With a repeat of 2, the first call stores 1 and the second erases the entry, after
// which an unforced lookup answers empty until a new request succeeds.
void QXAdManagerImpl::didDisplayAdWithParams(const QVariantMap& params)
{
    const auto found = advertismentDatas_.find(paramsHash(params));
    if (found == advertismentDatas_.end())
        return;
    const double repeat = found->second.value(kRepeat).toDouble();
    if (repeat < 1)
        return;
    if (repeat - 1 <= 0)
        advertismentDatas_.erase(found);
    else
        found->second.insert(kRepeat, repeat - 1);
}

// Checks presence and kind only; validateAdsJSON checks the ranges. One picture text, landscape or
// portrait, is enough.
bool QXAdManagerImpl::validateRequiredFields(const QVariantMap& description)
{
    for (const QString& key : {kBanners, kLanding, kShow, kRepeat})
        if (!description.contains(key))
            return false;
    if (!isDictionary(description.value(kBanners)) || !isText(description.value(kLanding))
        || !isNumber(description.value(kShow)) || !isNumber(description.value(kRepeat)))
        return false;
    const QVariantMap banners = description.value(kBanners).toMap();
    return isText(banners.value(kLandscape)) || isText(banners.value(kPortrait));
}

// Changes its argument as it goes: a refused description may already have "delay" filled in, so
// use it only when the answer is true.
bool QXAdManagerImpl::validateAdsJSON(QVariantMap& description)
{
    if (!validateRequiredFields(description))
        return false;
    // A banner shows for some time, and at least once: zero, a negative number or one that is no
    // number at all is no description.
    const auto show = checkedValue(description.value(kShow), 0.0);
    const auto repeat = checkedValue(description.value(kRepeat), 1.0);
    if (!show || *show == 0 || !repeat)
        return false;
    if (!readNonNegative(description, kDelay) || !readNonNegative(description, kInterval))
        return false;
    const QVariant close = description.value(kClose);
    // Always written, so readers find a Boolean there: 1 becomes true, while 0, a text or a
    // missing value becomes false.
    description.insert(kClose, isNumber(close) ? close.toBool() : false);
    return true;
}

std::optional<QVariantMap> QXAdManagerImpl::descriptionOfAnswer(const QByteArray& bytes)
{
    // Exactly 65536 bytes still pass; one more is refused.
    if (bytes.isEmpty() || bytes.size() > kMaxDescriptionBytes)
        return std::nullopt;
    // Stateless makes a character cut off at the end of the bytes an error instead of something
    // kept for a next call. The decoding happens in the assignment to text, so hasError has to be
    // asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QVariantMap description = document.object().toVariantMap();
    if (!validateAdsJSON(description))
        return std::nullopt;
    return description;
}

// Takes the link apart by hand. For "qxadv:/topup?uid=42&message=hi" the rest is
// "/topup?uid=42&message=hi", the slash is at 0 and the question mark at 6, so the five characters
// from 1 are "topup" and the pairs give user 42 with the message "hi". The scheme may be in any
// letter case, "topup" may not.
std::optional<QXAdTopUpLink> QXAdManagerImpl::topUpLinkOfURL(const QString& url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0 || url.left(colon).toLower() != QStringLiteral("qxadv"))
        return std::nullopt;
    const QString rest = url.mid(colon + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const qsizetype question = rest.indexOf(QLatin1Char('?'), slash + 1);
    if (question < 0)
        return std::nullopt;
    if (rest.mid(slash + 1, question - slash - 1) != QStringLiteral("topup"))
        return std::nullopt;
    QVariantMap pairs;
    for (const QString& piece : rest.mid(question + 1).split(QLatin1Char('&'))) {
        // A piece counts only with exactly one "=", so an equals sign inside a message has to
        // arrive escaped as %3D. Splitting comes before unescaping for the same reason. When a key
        // comes twice, the later value wins.
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QString key = qxStringByReplacingPercentEscapes(parts[0]);
        const QString value = qxStringByReplacingPercentEscapes(parts[1]);
        if (!key.isNull() && !value.isNull())
            pairs.insert(key, value);
    }
    // The link comes from the ad service: only a real user number may open a chat.
    const QString uid = pairs.value(QStringLiteral("uid")).toString();
    if (!userNumberPattern().match(uid).hasMatch())
        return std::nullopt;
    return QXAdTopUpLink{uid.toLongLong(), pairs.value(QStringLiteral("message")).toString()};
}

// Answers true for a top-up link even when no openChat handler is set, so the caller does not go
// on to open it as a landing page.
bool QXAdManagerImpl::handleIfDOVOSchemaURL(const QString& url)
{
    const auto link = topUpLinkOfURL(url);
    if (!link)
        return false;
    // Nothing is ever sent for an ad: the message waits in the chat's field.
    if (QXAdEnvironment::current().openChat)
        QXAdEnvironment::current().openChat(link->uid, link->message, false);
    return true;
}

// Keeps each banner in the list once, so that a broadcast does not reach it twice; null is
// ignored.
void QXAdManagerImpl::addObject(QXAdViewImpl* view)
{
    if (view && std::find(adViews_.begin(), adViews_.end(), view) == adViews_.end())
        adViews_.emplace_back(view);
}

void QXAdManagerImpl::removeObject(QXAdViewImpl* view)
{
    // Entries whose banner has already been destroyed are swept out on the same pass.
    std::erase_if(adViews_, [view](const QPointer<QXAdViewImpl>& held) { return !held || held == view; });
    // The request itself goes on, and its answer is still stored for other banners; only the note
    // of who asked is cleared, so a failure no longer calls this view.
    for (auto& [connection, asking] : views_)
        if (asking == view)
            asking = nullptr;
}

int QXAdManagerImpl::liveViewCount() const
{
    return int(std::count_if(adViews_.begin(), adViews_.end(), [](const QPointer<QXAdViewImpl>& held) { return !held.isNull(); }));
}

// In the copy, a banner destroyed during the walk turns null and is skipped. One added meanwhile
// is not visited, and one removed but still alive is.
void QXAdManagerImpl::makeObjectsPerformSelectorWithObject(const std::function<void(QXAdViewImpl&)>& operation)
{
    // A banner may go away (or come) while the operation runs: walk a copy.
    const std::vector<QPointer<QXAdViewImpl>> views = adViews_;
    for (const QPointer<QXAdViewImpl>& view : views)
        if (view)
            operation(*view);
}

void QXAdManagerImpl::stopAllAds()
{
    makeObjectsPerformSelectorWithObject([](QXAdViewImpl& view) { view.stop(); });
}

void QXAdManagerImpl::startAllAds()
{
    makeObjectsPerformSelectorWithObject([](QXAdViewImpl& view) { view.start(); });
}

void QXAdManagerImpl::keyboardWillShow(const fnd::Notification&)
{
    makeObjectsPerformSelectorWithObject([](QXAdViewImpl& view) { view.keyboardWillShow(); });
}

void QXAdManagerImpl::keyboardWillHide(const fnd::Notification&)
{
    makeObjectsPerformSelectorWithObject([](QXAdViewImpl& view) { view.keyboardWillHide(); });
}

// The banners come last, so whatever they look up while resetting finds the tables already empty.
void QXAdManagerImpl::reset()
{
    for (auto& [key, connection] : connections_)
        connection->cancel();
    connections_.clear();
    datas_.clear();
    views_.clear();
    advertismentDatas_.clear();
    lastRequestDate_ = QDateTime();
    makeObjectsPerformSelectorWithObject([](QXAdViewImpl& view) { view.reset(); });
}

// Searches by address. A connection that was finished, failed or dropped by reset is no longer
// found, and the callbacks then return without touching any state.
std::optional<quint32> QXAdManagerImpl::keyOfConnection(const net::HttpConnection& connection) const
{
    for (const auto& [key, held] : connections_)
        if (held.get() == &connection)
            return key;
    return std::nullopt;
}

void QXAdManagerImpl::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    const auto key = keyOfConnection(connection);
    if (!key)
        return;
    QByteArray& data = datas_[*key];
    // Tested before appending, so the buffer never passes the limit: 65000 bytes held and 1000
    // arriving make 66000, over 65536, and the request is dropped.
    if (data.size() + chunk.size() > kMaxDescriptionBytes) {
        qCWarning(lcQXNet) << "ad description over" << kMaxDescriptionBytes << "bytes dropped";
        // This erases the buffer that data refers to, so data must not be used afterwards.
        requestFailed(*key, connection);
        return;
    }
    data += chunk;
}

void QXAdManagerImpl::connectionDidFinishLoading(net::HttpConnection& connection)
{
    const auto key = keyOfConnection(connection);
    if (!key)
        return;
    const QByteArray bytes = datas_[*key];
    // Keeps the connection alive past the erase below, since its address is still needed to find
    // the entry in views_.
    const auto held = connections_[*key];
    // The request leaves the tables before any banner hears of the result. Otherwise a banner
    // asking again from its callback would be turned away as if the request were still running.
    connections_.erase(*key);
    datas_.erase(*key);
    const QPointer<QXAdViewImpl> asking = views_[&connection];
    views_.erase(&connection);
    std::optional<QVariantMap> description = descriptionOfAnswer(bytes);
    if (!description) {
        if (asking)
            asking->stopAndDelayNextRequest();
        return;
    }
    // Set only for a usable answer; a refused one leaves the date and the stored descriptions as
    // they were.
    lastRequestDate_ = fnd::Clock::shared()->now();
    advertismentDatas_[*key] = *description;
    const quint32 hash = *key;
    // Goes to all live banners, not just the one that asked; the hash tells each which description
    // has arrived.
    makeObjectsPerformSelectorWithObject([hash](QXAdViewImpl& view) { view.reloadAdvertismentDataForParamsHash(hash); });
}

void QXAdManagerImpl::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&)
{
    if (const auto key = keyOfConnection(connection))
        requestFailed(*key, connection);
}

// Shared by a connection error and an answer that is too long. As on success, held keeps the
// connection alive while the tables are cleared, and the asking banner is told last so that its
// next request is not blocked.
void QXAdManagerImpl::requestFailed(quint32 key, net::HttpConnection& connection)
{
    const auto held = connections_[key];
    held->cancel();
    connections_.erase(key);
    datas_.erase(key);
    const QPointer<QXAdViewImpl> asking = views_[&connection];
    views_.erase(&connection);
    if (asking)
        asking->stopAndDelayNextRequest();
}
