#include "shell/webapps/QXAppsAPI.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXAppDelegateNeighbours.h"
#include "shell/webapps/QXExternalAppCall.h"
#include "shell/webapps/QXNotificationRecipientsPicker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using QXExternalAppCall::decimalText;
using QXExternalAppCall::textValue;

constexpr qsizetype kMaxChatMessage = 1000;
constexpr qsizetype kMaxNotificationTitle = 100;
constexpr qsizetype kMaxNotificationURI = 400;

const QString kChatWord = QStringLiteral("chat");
const QString kAppsWord = QStringLiteral("apps");
const QString kNotifyWord = QStringLiteral("notify");

QVariantMap status(qint32 code)
{
    return {{QStringLiteral("status"), code}};
}

void respond(qint32 code)
{
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->forceRespondToExternalApp(code);
}

void runPendingCall()
{
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->takeActionWithMessageFromExternalApp();
}

QVariantMap paramsOf(const QVariantMap& call)
{
    return call.value(QStringLiteral("params")).toMap();
}

// The call carries the client id of the last welcome.
bool isFromWelcomedClient(const QVariantMap& call)
{
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application || !application->extAppsClientID())
        return false;
    const QVariantMap params = paramsOf(call);
    if (!params.contains(QStringLiteral("client_id")))
        return false;
    const auto given = decimalText(params.value(QStringLiteral("client_id")));
    return given && *given == *application->extAppsClientID();
}

bool isAbsent(const QVariantMap& map, const QString& key)
{
    return !map.contains(key) || map.value(key).isNull();
}

// An array parameter: empty when absent; none when something else stands there.
std::optional<QVariantList> listParameter(const QVariantMap& params, const QString& key)
{
    if (!params.contains(key))
        return QVariantList();
    const QVariant value = params.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
        || type == QMetaType::ULongLong;
}

// The number of the contact with that server id (decimal text matching the number pattern
// already): none when no contact has it or the contact has no number.
std::optional<qint64> contactNumberWithCid(const std::shared_ptr<QXContextMutable>& context, const QString& cid)
{
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application)
        return std::nullopt;
    const auto number = application->neighbours().contactNumberTextWithCid(context, cid.toLongLong());
    if (!number || number->isEmpty())
        return std::nullopt;
    bool valid = false;
    const qint64 value = number->toLongLong(&valid);
    return valid ? std::optional<qint64>(value) : std::nullopt;
}

QString withTwoArguments(QString format, const QString& first, const QString& second)
{
    const qsizetype at = format.indexOf(QStringLiteral("%@"));
    if (at < 0)
        return format;
    format.replace(at, 2, first);
    const qsizetype next = format.indexOf(QStringLiteral("%@"), at + first.size());
    if (next >= 0)
        format.replace(next, 2, second);
    return format;
}

} // namespace

QString QXAppsAPI::bridgeNameOfApp(const QString& appName)
{
    return appName.section(u'/', 0, 0);
}

QString QXAppsAPI::titleOfApp(const QString& appName) const
{
    const auto own = profile();
    const QString stored = own && own->model() ? own->model()->attributeValueForName(kExtAppsListKey).toString() : QString();
    const auto apps = QJsonDocument::fromJson(stored.toUtf8())
                          .object()
                          .value(QStringLiteral("result"))
                          .toObject()
                          .value(QStringLiteral("apps"))
                          .toArray();
    for (const auto& app : apps)
        if (app.toObject().value(QStringLiteral("short_name")).toString() == appName)
            return app.toObject().value(QStringLiteral("title")).toString();
    return appName;
}

void QXAppsAPI::checkMethodsAgreementForMessageAndApp(const QVariantMap& call, const QString& appName)
{
    const QString name = bridgeNameOfApp(appName);
    const QVariantMap agreements = getAppAgreementsForApp(name).value_or(QVariantMap());
    messageToRespond_ = call;
    appToRespond_ = name;
    if (!checkMethodsLimitForMessageAndApp(call, name)) {
        respond(7);
        return;
    }
    const QStringList enabled = agreements.value(QStringLiteral("enabled")).toStringList();
    const QStringList disabled = agreements.value(QStringLiteral("disabled")).toStringList();
    const QString method = getMethodNameFromMessage(call);
    const auto undecided = [&](const QString& word) { return !enabled.contains(word) && !disabled.contains(word); };
    if (method == QLatin1String("openChat") && undecided(kChatWord)) {
        showAgreementAlert(kTagChatAgreement);
        return;
    }
    if (method == QLatin1String("openApp") && undecided(kAppsWord)) {
        showAgreementAlert(kTagAppsAgreement);
        return;
    }
    if ((method == QLatin1String("openChat") && disabled.contains(kChatWord))
        || (method == QLatin1String("openApp") && disabled.contains(kAppsWord))
        || (method == QLatin1String("notifyPrompt") && disabled.contains(kNotifyWord))) {
        respond(1);
        return;
    }
    checkIfAppWillCloseForMessage(call);
}

void QXAppsAPI::showAgreementAlert(int tag)
{
    const QString question = tag == kTagChatAgreement ? QStringLiteral("Czy zezwalasz na rozpoczęcie rozmowy?")
                                                      : QStringLiteral("Czy zezwalasz na uruchomienie innej aplikacji?");
    auto* alert = new ui::AlertView(fnd::localizedString(QStringLiteral("Zgoda")), fnd::localizedString(question),
                                    std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                    fnd::localizedString(QStringLiteral("Nie")),
                                    {fnd::localizedString(QStringLiteral("Tak")), fnd::localizedString(QStringLiteral("Zawsze"))});
    alert->setTag(tag);
    alert->show();
}

void QXAppsAPI::checkIfAppWillCloseForMessage(const QVariantMap& call)
{
    const QString method = getMethodNameFromMessage(call);
    QString action;
    if (method == QLatin1String("openChat"))
        action = QStringLiteral("Rozpoczęcie rozmowy");
    else if (method == QLatin1String("openBrowserURL"))
        action = QStringLiteral("Uruchomienie przeglądarki");
    else if (method == QLatin1String("openApp"))
        action = QStringLiteral("Uruchomienie innej aplikacji");
    if (action.isEmpty()) {
        runPendingCall();
        return;
    }
    const QString message =
        withTwoArguments(fnd::localizedString(QStringLiteral("%@ spowoduje zamknięcie aplikacji %@. Czy chcesz kontynuować?")),
                         fnd::localizedString(action), titleOfApp(appToRespond_));
    auto* alert = new ui::AlertView(QString(), message, std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                    fnd::localizedString(QStringLiteral("Anuluj")), {fnd::localizedString(QStringLiteral("OK"))});
    alert->setTag(kTagWillClose);
    alert->show();
}

void QXAppsAPI::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (!alert)
        return;
    const int tag = alert->tag();
    if (tag == kTagWillClose) {
        if (index != 1) {
            respond(1);
            return;
        }
        if (getMethodNameFromMessage(messageToRespond_) != QLatin1String("openApp")) {
            runPendingCall();
            return;
        }
        const auto shortName = textValue(paramsOf(messageToRespond_).value(QStringLiteral("shortname")));
        // Nothing to ask the service about: the handler answers the call as it is.
        if (!shortName || shortName->isEmpty()) {
            runPendingCall();
            return;
        }
        const QVariantMap parts = partsOfAppURL(webAppMarker() + *shortName);
        // A request this one replaces belonged to an older call, which is no longer pending.
        requestFromExtApp_ = false;
        getInfoForAppWithParameters(parts.value(QStringLiteral("appName")).toString(),
                                    parts.value(QStringLiteral("appParams")).toString());
        if (action_ != ActionInfo) {
            respond(1);
            return;
        }
        requestFromExtApp_ = true;
        return;
    }
    if (tag != kTagChatAgreement && tag != kTagAppsAgreement)
        return;
    const QString word = tag == kTagChatAgreement ? kChatWord : kAppsWord;
    const std::weak_ptr<QXAppsAPI> weak = weak_from_this();
    switch (index) {
    case 0:
        setAgreementForMethodAndAppTo(word, appToRespond_, false, [] { respond(1); });
        return;
    case 1:
        checkIfAppWillCloseForMessage(messageToRespond_);
        return;
    case 2:
        setAgreementForMethodAndAppTo(word, appToRespond_, true, [weak] {
            if (const auto client = weak.lock())
                client->checkIfAppWillCloseForMessage(client->messageToRespond_);
        });
        return;
    default:
        return;
    }
}

void QXAppsAPI::endRequestFromExtApp()
{
    if (!requestFromExtApp_)
        return;
    requestFromExtApp_ = false;
    respond(1);
}

std::optional<QVariantMap> QXAppsAPI::handleWelcomMethodWithMessage(const QVariantMap& call)
{
    const auto application = QXAppDelegate::sharedAppDelegate();
    const QString clientId = decimalText(paramsOf(call).value(QStringLiteral("client_id"))).value_or(QString());
    const QStringList caps{QStringLiteral("welcome"),      QStringLiteral("openChat"), QStringLiteral("openBrowserURL"),
                           QStringLiteral("notifyPrompt"), QStringLiteral("openApp"),  QStringLiteral("close"),
                           QStringLiteral("updateData")};
    const QVariantMap result{
        {QStringLiteral("app_host_id"),
         QStringLiteral("MQX %1").arg(application ? application->appVersionDotRevision() : QString())},
        {QStringLiteral("caps"), caps}};
    return QVariantMap{{QStringLiteral("clientId"), clientId}, {QStringLiteral("result"), result}};
}

std::optional<QVariantMap> QXAppsAPI::handleOpenChatMethodWithMessage(const QVariantMap& call)
{
    if (!isFromWelcomedClient(call))
        return status(1);
    const QVariantMap params = paramsOf(call);
    const auto uins = listParameter(params, QStringLiteral("uin"));
    const auto cids = listParameter(params, QStringLiteral("cid"));
    if (!uins || !cids)
        return status(4);
    const bool byNumber = uins->size() == 1 && cids->isEmpty();
    const bool byContact = cids->size() == 1 && uins->isEmpty();
    if (!byNumber && !byContact)
        return status(4);
    const auto item = decimalText(byNumber ? uins->first() : cids->first());
    if (!item || !QXExternalAppCall::isNumberText(*item))
        return status(4);
    // 0: no number to chat with (a contact without one), answered after the message's check.
    qint64 interlocutor = item->toLongLong();
    if (byContact) {
        const auto application = QXAppDelegate::sharedAppDelegate();
        const auto number = application ? application->neighbours().contactNumberTextWithCid(context_.lock(), interlocutor)
                                         : std::nullopt;
        if (!number)
            return status(3);
        interlocutor = number->toLongLong();
    }
    QString message;
    if (params.contains(QStringLiteral("message"))) {
        const auto given = textValue(params.value(QStringLiteral("message")));
        if (!given)
            return status(4);
        message = *given;
    }
    if (message.size() > kMaxChatMessage)
        return status(4);
    if (interlocutor < 1)
        return status(3);
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application)
        return status(1);
    application->removeExtAppController();
    const QUrl chat = application->neighbours().chatURLWithInterlocutorAndMessage(interlocutor, message);
    if (!chat.isEmpty())
        application->showModuleForURLAnimated(chat, true);
    return status(0);
}

std::optional<QVariantMap> QXAppsAPI::handleOpenBrowserURLMethodWithMessage(const QVariantMap& call)
{
    if (!isFromWelcomedClient(call))
        return status(1);
    const auto url = textValue(paramsOf(call).value(QStringLiteral("url")));
    if (!url || url->isEmpty() || !QXExternalAppCall::isLinkText(*url))
        return status(4);
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->removeExtAppController();
    ui::Application::sharedApplication().openURL(QUrl(*url));
    return status(0);
}

std::optional<QVariantMap> QXAppsAPI::handleOpenAppMethodWithMessage(const QVariantMap& call)
{
    if (!isFromWelcomedClient(call))
        return status(1);
    const auto shortName = textValue(paramsOf(call).value(QStringLiteral("shortname")));
    if (!shortName || shortName->isEmpty())
        return status(4);
    const QVariantMap info = std::exchange(storedAppInfo_, QVariantMap());
    const QVariantMap result = info.value(QStringLiteral("result")).toMap();
    const QVariant answered = result.value(QStringLiteral("status"));
    // No numeric status is a failed request: answered 1, so that the page is not left waiting.
    if (!isNumber(answered))
        return status(1);
    const double code = answered.toDouble();
    if (code != 0) {
        const bool fits = code == std::trunc(code) && code >= INT32_MIN && code <= INT32_MAX;
        return status(fits ? qint32(code) : 1);
    }
    const QVariantMap app = result.value(QStringLiteral("app")).toMap();
    const QUrl url(app.value(QStringLiteral("url")).toString().replace(u' ', QStringLiteral("%20")));
    // The web screen opens https pages only: anything else opens nothing and says so.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return status(1);
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application)
        return status(1);
    const QString scheme = partsOfAppURL(webAppMarker() + *shortName).value(QStringLiteral("appLink")).toString();
    application->removeExtAppController();
    application->showWebAppForURLSchemeTitleIconAnimated(url, scheme, app.value(QStringLiteral("title")).toString(),
                                                         QUrl(app.value(QStringLiteral("icon")).toString()), true);
    return status(0);
}

std::optional<QVariantMap> QXAppsAPI::handleNotifyPromptWithMessage(const QVariantMap& call)
{
    if (!isFromWelcomedClient(call))
        return status(1);
    const QVariantMap params = paramsOf(call);
    const QString clientId = decimalText(params.value(QStringLiteral("client_id"))).value_or(QString());
    const QVariantMap inner = params.value(QStringLiteral("params")).toMap();
    const auto title = textValue(inner.value(QStringLiteral("title")));
    const auto uri = textValue(inner.value(QStringLiteral("uri")));
    if (!title || !uri || uri->size() > kMaxNotificationURI || title->size() > kMaxNotificationTitle)
        return status(4);
    std::optional<qint64> recipient;
    std::optional<qint64> limit;
    if (!isAbsent(inner, QStringLiteral("target"))) {
        const QVariant targetValue = inner.value(QStringLiteral("target"));
        if (targetValue.typeId() != QMetaType::QVariantMap)
            return status(4);
        const QVariantMap target = targetValue.toMap();
        if (!isAbsent(target, QStringLiteral("friend"))) {
            const auto cid = decimalText(target.value(QStringLiteral("friend")));
            if (!cid || !QXExternalAppCall::isNumberText(*cid))
                return status(4);
            recipient = contactNumberWithCid(context_.lock(), *cid);
            if (!recipient)
                return status(3);
        }
        if (!isAbsent(target, QStringLiteral("limit"))) {
            const QVariant given = target.value(QStringLiteral("limit"));
            if (!isNumber(given))
                return status(4);
            const auto whole = decimalText(QVariant(std::trunc(given.toDouble())));
            if (!whole || !QXExternalAppCall::isNumberText(*whole))
                return status(4);
            limit = whole->toLongLong();
        }
    }
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application)
        return status(1);
    if (recipient) {
        // Answered once the notifications service has taken it or refused it.
        sendNotificationToContactsWithClientIdAndURI(*title, {*recipient}, clientId, *uri,
                                                     [](bool accepted) { respond(accepted ? 0 : 1); });
        return std::nullopt;
    }
    const std::weak_ptr<QXAppDelegate> weakApplication = application;
    const auto picker = QXNotificationRecipientsPicker::make(context_.lock(), {*title, clientId, limit, *uri},
                                                             [weakApplication](qint32 code) {
                                                                 if (const auto owner = weakApplication.lock())
                                                                     owner->forceRespondToExternalApp(code);
                                                             });
    const auto screen = application->extAppWebViewController();
    if (!picker || !screen)
        return status(1);
    screen->presentModalViewControllerAnimated(picker, true);
    return std::nullopt;
}

std::optional<QVariantMap> QXAppsAPI::handleCloseMethodWithMessage(const QVariantMap&)
{
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->removeExtAppController();
    return status(0);
}

std::optional<QVariantMap> QXAppsAPI::handleUpdateDataMethodWithMessage(const QVariantMap&)
{
    return status(0);
}
