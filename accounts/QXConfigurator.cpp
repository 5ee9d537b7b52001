/*
 * Turns a JSON configuration answer into four section maps and answers look-ups of addresses and
 * versions from them. Loading runs from file to bytes to JSON, and a step that fails returns
 * before a member is changed, so an earlier configuration stays in force. Some readers answer a
 * missing value with a null text and others with an empty one; isEmpty() holds for both, and only
 * isNull() tells them apart. The URL builders fill placeholders in a template from these maps and
 * give an empty text when there is no template.
 */
#include "accounts/QXConfigurator.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXUtils/QXUtils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <optional>

#ifndef QX_SHOP_SERVER
// The build's shop collections service; a build points it elsewhere with -DQX_SHOP_SERVER="...".
#define QX_SHOP_SERVER "https://shop.qx.invalid"
#endif

namespace {

// Indexed directly with the API number, so the order is the mapping: inserting or moving an entry
// changes which section the later numbers read.
const char* const kConfiguratorAPINames[QXConfigurator::kQXAPICount] = {
    "appmsg", "invitations", "notifications", "extapps", "p2p-games", "peeks", "pubdir", "unicontacter",
    "pusher", "avatars", "edisc", "archive", "dictionaries", "account-settings", "conversations", "life",
};

// The value of section.entry.key; null when the entry or the key is missing.
QString configuratorEntryValue(const QVariantMap& section, const QString& entry, const QString& key)
{
    // toMap() gives an empty map for a missing entry and for one that is no object, so both end in
    // the null answer below.
    const QVariantMap values = section.value(entry).toMap();
    if (!values.contains(key))
        return QString();
    return values.value(key).toString();
}

// The same, but empty (never null) when missing: the readers that answer "not configured".
QString configuratorEntryText(const QVariantMap& section, const QString& entry, const QString& key)
{
    const QString value = configuratorEntryValue(section, entry, key);
    return value.isNull() ? QStringLiteral("") : value;
}

QString configuratorTemplateFilled(QString text, const QString& placeholder, const QString& value)
{
    // The placeholder is matched in either letter case and replaced wherever it occurs, so "%uin%"
    // in a template is filled as "%UIN%" is. The value is escaped before it goes in.
    return text.replace(placeholder, qxStringByAddingPercentEscapes(value), Qt::CaseInsensitive);
}

std::optional<double> configuratorRevisionNumber(const QVariant& revision)
{
    // "NaN" or "inf" is no revision number: such a revision compares as text.
    return qxCheckedNumber<double>(revision.toString());
}

} // namespace

void QXConfigurator::loadFromFilePath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    loadFromData(file.readAll());
}

void QXConfigurator::loadFromData(QByteArrayView data)
{
    // Stateless makes a sequence cut off at the end of the data an error, where a stateful decoder
    // would wait for more bytes. Badly encoded input is thus refused, not loaded with replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // An array document passes through here too, but loadFromJSON() then finds no "result" in it
    // and changes nothing.
    loadFromJSON(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

void QXConfigurator::loadFromJSON(const QJsonValue& json)
{
    const QJsonValue resultValue = json.toObject().value(QStringLiteral("result"));
    if (!resultValue.isObject())
        return;
    const QJsonObject result = resultValue.toObject();
    const QJsonValue status = result.value(QStringLiteral("status"));
    // Going through a variant accepts the number 0 and the text "0" alike; a missing status
    // becomes an empty text and is refused.
    if (status.toVariant().toString() != QLatin1String("0"))
        return;
    // From here on everything is replaced, not merged: a section absent from the new answer
    // becomes an empty map.
    argHash_ = result.value(QStringLiteral("argsHash")).toVariant().toString();
    revision_ = result.value(QStringLiteral("revision")).toVariant();
    // Only the first element of "configs" is read. With an empty array at(0) is undefined, so the
    // maps end up empty and the load still counts as succeeded.
    const QJsonObject config = result.value(QStringLiteral("configs")).toArray().at(0).toObject();
    qxAds_ = config.value(QStringLiteral("ads")).toObject().toVariantMap();
    qxAPIs_ = config.value(QStringLiteral("apis")).toObject().toVariantMap();
    qxInternalApps_ = config.value(QStringLiteral("iapps")).toObject().toVariantMap();
    qxOutlets_ = config.value(QStringLiteral("outlets")).toObject().toVariantMap();
    loadSucceeded_ = true;
}

int QXConfigurator::compare(const QXConfigurator& other) const
{
    return compareRevisions(revision_, other.revision_);
}

int QXConfigurator::compareRevisions(const QVariant& left, const QVariant& right)
{
    // A missing revision is an invalid variant and a JSON null is a valid but null one, so both
    // tests are needed. A present revision ranks above an absent one, and two absent ones are
    // equal.
    const bool hasLeft = left.isValid() && !left.isNull();
    const bool hasRight = right.isValid() && !right.isNull();
    if (!hasLeft || !hasRight)
        return hasLeft == hasRight ? 0 : (hasLeft ? 1 : -1);
    const auto leftNumber = configuratorRevisionNumber(left);
    const auto rightNumber = configuratorRevisionNumber(right);
    // Numbers compare by value: "9" against "10" gives -1, where text order would give 1. If
    // either side is no number, both are compared as text.
    if (leftNumber && rightNumber)
        return *leftNumber < *rightNumber ? -1 : (*leftNumber > *rightNumber ? 1 : 0);
    // QString::compare() promises only the sign of its result, so it is reduced to -1, 0 or 1.
    const int order = QString::compare(left.toString(), right.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString QXConfigurator::urlForQXAPI(int index) const
{
    // The range test must come before the name array is indexed. The dictionaries have no address
    // here; resForQXAPI() serves them.
    if (index < 0 || index >= kQXAPICount || index == QXAPIDictionaries)
        return QStringLiteral("");
    const QString name = QLatin1String(kConfiguratorAPINames[index]);
    if (!qxAPIs_.contains(name))
        return QStringLiteral("");
    // A section that is present but has no "url" gives a null text, unlike the absent section
    // above.
    return configuratorEntryValue(qxAPIs_, name, QStringLiteral("url"));
}

QString QXConfigurator::resForQXAPI(int index) const
{
    if (index != QXAPIAvatars && index != QXAPIDictionaries)
        return QStringLiteral("");
    return configuratorEntryText(qxAPIs_, QLatin1String(kConfiguratorAPINames[index]), QStringLiteral("res"));
}

QString QXConfigurator::urlForQXInternalApp(int index) const
{
    if (index != 1)
        return QStringLiteral("");
    return configuratorEntryText(qxInternalApps_, QStringLiteral("mail"), QStringLiteral("url"));
}

QString QXConfigurator::urlForQXOutlet(int index) const
{
    if (index == 0)
        return configuratorEntryText(qxOutlets_, QStringLiteral("proxy"), QStringLiteral("url"));
    if (index == 1)
        return configuratorEntryText(qxOutlets_, QStringLiteral("auth"), QStringLiteral("embedded"));
    return QStringLiteral("");
}

QString QXConfigurator::notificationsIconsServer() const
{
    return configuratorEntryValue(qxAPIs_, QStringLiteral("notifications"), QStringLiteral("icons"));
}

QString QXConfigurator::notificationsTemplateServer() const
{
    return configuratorEntryValue(qxAPIs_, QStringLiteral("notifications"), QStringLiteral("templates"));
}

QString QXConfigurator::loginAdsURL() const
{
    return configuratorEntryValue(qxAds_, QStringLiteral("login"), QStringLiteral("banner"));
}

QString QXConfigurator::contactsAdsURL() const
{
    return configuratorEntryValue(qxAds_, QStringLiteral("contacts"), QStringLiteral("label"));
}

QString QXConfigurator::chatAdsURL() const
{
    return configuratorEntryValue(qxAds_, QStringLiteral("chat"), QStringLiteral("label"));
}

QString QXConfigurator::minfoVersionValue(const QString& key) const
{
    // These values lie one level deeper than the others, at apis.minfo.version, so the "minfo" map
    // takes the place of the section and "version" that of the entry.
    const QVariantMap minfo = qxAPIs_.value(QStringLiteral("minfo")).toMap();
    if (!minfo.contains(QStringLiteral("version")))
        return QString();
    return configuratorEntryValue(minfo, QStringLiteral("version"), key);
}

QString QXConfigurator::appAppStoreURL() const
{
    return minfoVersionValue(QStringLiteral("url"));
}

QString QXConfigurator::currentAppVersion() const
{
    return minfoVersionValue(QStringLiteral("name"));
}

QString QXConfigurator::recommendedAppRevision() const
{
    return minfoVersionValue(QStringLiteral("recommended"));
}

QString QXConfigurator::minimalAppRevision() const
{
    return minfoVersionValue(QStringLiteral("minimal"));
}

QString QXConfigurator::currentAppRevision() const
{
    return minfoVersionValue(QStringLiteral("current"));
}

QString QXConfigurator::editProfileAuthCenterURL() const
{
    // This is the raw template, with its placeholders unfilled; editProfileURLWithTokenAndUser()
    // fills them.
    return configuratorEntryText(qxInternalApps_, QStringLiteral("authcenter"), QStringLiteral("editProfileUrl"));
}

QString QXConfigurator::shopServer()
{
    // An address in the user defaults overrides the build's; one that is unset or not http or
    // https comes back empty and falls back to the build's. The loaded configuration plays no
    // part.
    const QString base = QXUtils::httpBaseForUserDefaultsKey(kShopServerKey);
    return base.isEmpty() ? QStringLiteral(QX_SHOP_SERVER) : base;
}

QString QXConfigurator::editProfileURLWithTokenAndUser(const QString& token, const QString& user) const
{
    const QString pattern = editProfileAuthCenterURL();
    if (pattern.isEmpty())
        return QStringLiteral("");
    // The inner call fills the token and the outer one the user: "t=%TOKEN%&u=%UIN%" with "abc"
    // and "42" becomes "t=abc&u=42".
    return configuratorTemplateFilled(configuratorTemplateFilled(pattern, QStringLiteral("%TOKEN%"), token),
                                      QStringLiteral("%UIN%"), user);
}

QString QXConfigurator::migrationURLWithTokenAndUser(const QString& token, const QString& user) const
{
    const QString pattern = configuratorEntryText(qxInternalApps_, QStringLiteral("authcenter"),
                                                  QStringLiteral("migrationUrl"));
    if (pattern.isEmpty())
        return QStringLiteral("");
    return configuratorTemplateFilled(configuratorTemplateFilled(pattern, QStringLiteral("%TOKEN%"), token),
                                      QStringLiteral("%UIN%"), user);
}

QString QXConfigurator::authcenterSessionTokenURLWithUser(const QString& user) const
{
    // This template comes from the "authcenter" entry of the APIs, while the profile and migration
    // templates come from the internal apps' entry of the same name.
    const QString pattern = configuratorEntryText(qxAPIs_, QStringLiteral("authcenter"), QStringLiteral("tokenUrl"));
    if (pattern.isEmpty())
        return QStringLiteral("");
    return configuratorTemplateFilled(pattern, QStringLiteral("%USER%"), user);
}

QString QXConfigurator::outletProxyURLWithIMTokenAndURL(const QString& token, const QString& url) const
{
    const QString outlet = urlForQXOutlet(0);
    if (outlet.isEmpty())
        return QStringLiteral("");
    // The target address is escaped like the token, as it is inserted into another address.
    return configuratorTemplateFilled(configuratorTemplateFilled(outlet, QStringLiteral("%imtoken%"), token),
                                      QStringLiteral("%url%"), url);
}

QString QXConfigurator::outletAuthEmbeddedURLWithIMTokenAndURL(const QString& token, const QString& url) const
{
    const QString outlet = urlForQXOutlet(1);
    if (outlet.isEmpty())
        return QStringLiteral("");
    return configuratorTemplateFilled(configuratorTemplateFilled(outlet, QStringLiteral("%imtoken%"), token),
                                      QStringLiteral("%url%"), url);
}

QString QXConfigurator::gamesResServerForRetina(bool retina) const
{
    const QString res = configuratorEntryText(qxAPIs_, QStringLiteral("p2p-games"), QStringLiteral("res"));
    if (res.isEmpty())
        return QStringLiteral("");
    // "img%gfx%/" becomes "img-hd/" for retina and "img/" otherwise. replace() edits in place,
    // hence the copy of the constant text.
    return QString(res).replace(QStringLiteral("%gfx%"), retina ? QStringLiteral("-hd") : QString(),
                                Qt::CaseInsensitive);
}
