/*
 * Leads a call from a web application's page through the user's consent and then answers it. A
 * call enters at checkMethodsAgreementForMessageAndApp, may stop at an agreement alert and at a
 * will-close alert, and is then handed to the app delegate; a confirmed openApp first waits for an
 * info request, whose answer travels in storedAppInfo_. While an alert is up its call is held in
 * alertCalls_, and during the info request in openAppCall_. The handlers check one method's
 * parameters and return a status map, or nothing when the call is answered later through its own
 * respondWithStatus.
 */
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
#include "shell/webapps/QXBridgeCall.h"
#include "shell/webapps/QXExternalAppCall.h"
#include "shell/webapps/QXNotificationRecipientsPicker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

namespace {

using QXExternalAppCall::decimalText;
using QXExternalAppCall::textValue;

// These limits count UTF-16 units, as QString::size does, so an emoji outside the basic plane
// counts as two. A text of exactly the limit passes: the checks refuse only a greater size.
constexpr qsizetype kMaxChatMessage = 1000;
constexpr qsizetype kMaxNotificationTitle = 100;
constexpr qsizetype kMaxNotificationURI = 400;

// The words held in an application's enabled and disabled lists. Changing one would leave
// decisions stored under the old word unmatched: chat and apps would be asked about again, and a
// refusal of notify would no longer hold.
const QString kChatWord = QStringLiteral("chat");
const QString kAppsWord = QStringLiteral("apps");
const QString kNotifyWord = QStringLiteral("notify");

// The codes used here: 0 done, 1 refused or not possible now, 3 no number to reach the contact by,
// 4 unusable parameters. The gate adds 7 for a call that comes too soon, and openApp can pass on a
// code of the service.
QVariantMap status(qint32 code)
{
    return {{QStringLiteral("status"), code}};
}

// The end of the questions for a call that needs nothing more. A confirmed openApp with a short
// name is passed on by connectionDidFinishLoading instead, since it needs the service's answer
// first.
void run(const std::shared_ptr<QXBridgeCall>& call)
{
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->takeActionWithMessageFromExternalApp(call);
}

// A missing or wrongly typed value gives an empty map, so the lookups made on it find nothing and
// the handlers answer with their usual codes.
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
    // Both ids are compared as decimal text. A value that has no such form gives none and is
    // refused.
    const auto given = decimalText(params.value(QStringLiteral("client_id")));
    return given && *given == *application->extAppsClientID();
}

// Treats a JSON null like a missing key, so "friend": null means no friend was named and is not
// refused as a bad number.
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
    // No conversion is tried: a null or a lone number gives none, which the caller answers with 4,
    // while a missing key gave the empty list above.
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
    // toLongLong returns 0 for text that is no number or does not fit 64 bits. The flag turns that
    // 0 into none, so it cannot pass for a recipient.
    bool valid = false;
    const qint64 value = number->toLongLong(&valid);
    return valid ? std::optional<qint64>(value) : std::nullopt;
}

// Fills the %@ places, which QString::arg does not know. A format with fewer places than arguments
// drops the surplus ones.
QString withTwoArguments(QString format, const QString& first, const QString& second)
{
    const qsizetype at = format.indexOf(QStringLiteral("%@"));
    if (at < 0)
        return format;
    format.replace(at, 2, first);
    // The search goes on behind the inserted text, so a %@ inside the first argument stays as it
    // is. With the first place at 0 and a first argument of 19 characters, the second place is
    // looked for from 19.
    const qsizetype next = format.indexOf(QStringLiteral("%@"), at + first.size());
    if (next >= 0)
        format.replace(next, 2, second);
    return format;
}

} // namespace

// Cuts at the first slash: "chess/room/5" gives "chess", and a name without a slash comes back
// whole.
QString QXAppsAPI::bridgeNameOfApp(const QString& appName)
{
    return appName.section(u'/', 0, 0);
}

// Uses the list last stored in the profile and sends no request. A missing profile or an
// unreadable list leads to an empty array, and then, as for an unlisted application, the name
// itself serves as the title.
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

// The gate asks in a fixed order: the rate limit, an undecided agreement, a stored refusal, and
// last whether the application may close. notifyPrompt raises no agreement question here; it is
// only refused when its word is disabled.
void QXAppsAPI::checkMethodsAgreementForMessageAndApp(const std::shared_ptr<QXBridgeCall>& call)
{
    const QString& name = call->appName();
    const QVariantMap agreements = getAppAgreementsForApp(name).value_or(QVariantMap());
    // The check also records the time of a limited call it lets through, so it may run only once
    // per call: a second run would fall within the interval and be refused. The alert answers
    // therefore go on to checkIfAppWillCloseForMessage and not back here.
    if (!checkMethodsLimitForMessageAndApp(call->message(), name)) {
        call->respondWithStatus(7);
        return;
    }
    const QStringList enabled = agreements.value(QStringLiteral("enabled")).toStringList();
    const QStringList disabled = agreements.value(QStringLiteral("disabled")).toStringList();
    const QString method = call->method();
    // A word in neither list is a decision not yet made. Without a stored record both lists are
    // empty, so an application's first openChat leads to the question.
    const auto undecided = [&](const QString& word) { return !enabled.contains(word) && !disabled.contains(word); };
    if (method == QLatin1String("openChat") && undecided(kChatWord)) {
        showAgreementAlert(kTagChatAgreement, call);
        return;
    }
    if (method == QLatin1String("openApp") && undecided(kAppsWord)) {
        showAgreementAlert(kTagAppsAgreement, call);
        return;
    }
    // openChat and openApp have a decision by now, so a word missing from the disabled list is an
    // enabled one.
    if ((method == QLatin1String("openChat") && disabled.contains(kChatWord))
        || (method == QLatin1String("openApp") && disabled.contains(kAppsWord))
        || (method == QLatin1String("notifyPrompt") && disabled.contains(kNotifyWord))) {
        call->respondWithStatus(1);
        return;
    }
    checkIfAppWillCloseForMessage(call);
}

// The call is filed before the alert shows, so the button callback can find it. The alert's
// address is the key and both callbacks erase the entry, so an address used again later does not
// bring back an old call.
void QXAppsAPI::showBridgeAlert(ui::AlertView* alert, int tag, const std::shared_ptr<QXBridgeCall>& call)
{
    alert->setTag(tag);
    alertCalls_[alert] = call;
    alert->show();
}

// The buttons come back as Nie 0, Tak 1 and Zawsze 2. answerAgreementAlert switches on these
// positions, so the order here and the cases there have to change together.
void QXAppsAPI::showAgreementAlert(int tag, const std::shared_ptr<QXBridgeCall>& call)
{
    const QString question = tag == kTagChatAgreement ? QStringLiteral("Czy zezwalasz na rozpoczęcie rozmowy?")
                                                      : QStringLiteral("Czy zezwalasz na uruchomienie innej aplikacji?");
    showBridgeAlert(new ui::AlertView(fnd::localizedString(QStringLiteral("Zgoda")), fnd::localizedString(question),
                                      std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                      fnd::localizedString(QStringLiteral("Nie")),
                                      {fnd::localizedString(QStringLiteral("Tak")), fnd::localizedString(QStringLiteral("Zawsze"))}),
                    tag, call);
}

// An empty action marks a method that leaves the application open, and such a call runs at once.
// The three named methods wait for a confirmation.
void QXAppsAPI::checkIfAppWillCloseForMessage(const std::shared_ptr<QXBridgeCall>& call)
{
    const QString method = call->method();
    QString action;
    if (method == QLatin1String("openChat"))
        action = QStringLiteral("Rozpoczęcie rozmowy");
    else if (method == QLatin1String("openBrowserURL"))
        action = QStringLiteral("Uruchomienie przeglądarki");
    else if (method == QLatin1String("openApp"))
        action = QStringLiteral("Uruchomienie innej aplikacji");
    if (action.isEmpty()) {
        run(call);
        return;
    }
    const QString message =
        withTwoArguments(fnd::localizedString(QStringLiteral("%@ spowoduje zamknięcie aplikacji %@. Czy chcesz kontynuować?")),
                         fnd::localizedString(action), titleOfApp(call->appName()));
    showBridgeAlert(new ui::AlertView(QString(), message, std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                      fnd::localizedString(QStringLiteral("Anuluj")), {fnd::localizedString(QStringLiteral("OK"))}),
                    kTagWillClose, call);
}

void QXAppsAPI::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    const auto found = alertCalls_.find(alert);
    if (found == alertCalls_.end())
        return;
    const std::shared_ptr<QXBridgeCall> call = found->second;
    // Erased before the answer is handled, because Tak can show the will-close alert, which files
    // the same call again under a new key. The copy above keeps the call alive meanwhile.
    alertCalls_.erase(found);
    if (alert->tag() == kTagWillClose)
        answerWillCloseAlert(index, call);
    else
        answerAgreementAlert(alert->tag(), index, call);
}

void QXAppsAPI::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype)
{
    // Taken away unanswered: the call waits for nobody any more.
    alertCalls_.erase(alert);
}

// Index 1 is OK, and every other index answers 1. An openApp call cannot run straight away, as the
// address of the page comes from the service: it waits in openAppCall_ until the info request
// ends.
void QXAppsAPI::answerWillCloseAlert(qsizetype index, const std::shared_ptr<QXBridgeCall>& call)
{
    if (index != 1) {
        call->respondWithStatus(1);
        return;
    }
    if (call->method() != QLatin1String("openApp")) {
        run(call);
        return;
    }
    const auto shortName = textValue(paramsOf(call->message()).value(QStringLiteral("shortname")));
    // Nothing to ask the service about: the handler answers the call as it is.
    if (!shortName || shortName->isEmpty()) {
        run(call);
        return;
    }
    // The marker is put in front because partsOfAppURL splits there. The shortname "chess/room/5"
    // gives the appName "chess" and the appParams "/room/5".
    const QVariantMap parts = partsOfAppURL(webAppMarker() + *shortName);
    // A request this one replaces answers its own call when it is cancelled.
    const auto running = connection_;
    getInfoForAppWithParameters(parts.value(QStringLiteral("appName")).toString(),
                                parts.value(QStringLiteral("appParams")).toString());
    // The info method returns nothing, and starts no request without a profile or a service
    // address. A started one shows as ActionInfo with a different connection; otherwise no finish
    // would come for this call, so it is answered now. Holding the old connection in `running`
    // keeps its address from being reused by the new one.
    if (action_ != ActionInfo || connection_ == running) {
        call->respondWithStatus(1);
        return;
    }
    // Set only after the start: starting cancels the request before it, and that cancel answers
    // whatever call stands in this member.
    openAppCall_ = call;
}

void QXAppsAPI::answerAgreementAlert(int tag, qsizetype index, const std::shared_ptr<QXBridgeCall>& call)
{
    if (tag != kTagChatAgreement && tag != kTagAppsAgreement)
        return;
    const QString word = tag == kTagChatAgreement ? kChatWord : kAppsWord;
    // The agreement goes through a request first and the client may be gone when it ends, so the
    // callback holds the call firmly but the client only weakly.
    const std::weak_ptr<QXAppsAPI> weak = weak_from_this();
    switch (index) {
    // A refusal is recorded, so later calls of this method get 1 at the gate without a question.
    case 0:
        setAgreementForMethodAndAppTo(word, call->appName(), false, [call] { call->respondWithStatus(1); });
        return;
    // Tak counts for this call alone. Nothing is stored, so the next one asks again.
    case 1:
        checkIfAppWillCloseForMessage(call);
        return;
    case 2:
        setAgreementForMethodAndAppTo(word, call->appName(), true, [weak, call] {
            if (const auto client = weak.lock())
                client->checkIfAppWillCloseForMessage(call);
        });
        return;
    default:
        return;
    }
}

// Serves both the cancel and the failure of an info request. The member is emptied before the call
// is answered, so a call is answered from here once even if answering leads back into this method.
void QXAppsAPI::endRequestFromExtApp()
{
    if (const auto call = std::exchange(openAppCall_, nullptr))
        call->respondWithStatus(1);
}

// The client id stands beside the result, not inside it, and is empty text when the parameter has
// no decimal form.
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

// Needs exactly one party, by number or by contact id: {"uin":[123]} or {"cid":[7]} passes, while
// both together, neither, or two of one kind give 4. The application's screen is removed only
// after all checks, so a refused call leaves it open.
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
    // The pattern admits schemes the system does not open: a link that went nowhere is
    // refused, and the app the user is in stays open.
    if (!ui::Application::sharedApplication().openURL(QUrl(*url)))
        return status(1);
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->removeExtAppController();
    return status(0);
}

// Runs with the answer connectionDidFinishLoading has just put into storedAppInfo_. A call without
// a short name comes with no such answer and gets 4 before the member is touched.
std::optional<QVariantMap> QXAppsAPI::handleOpenAppMethodWithMessage(const QVariantMap& call)
{
    if (!isFromWelcomedClient(call))
        return status(1);
    const auto shortName = textValue(paramsOf(call).value(QStringLiteral("shortname")));
    if (!shortName || shortName->isEmpty())
        return status(4);
    // Moved out and not just read, so a later call cannot open a page from this answer.
    const QVariantMap info = std::exchange(storedAppInfo_, QVariantMap());
    const QVariantMap result = info.value(QStringLiteral("result")).toMap();
    const QVariant answered = result.value(QStringLiteral("status"));
    // No numeric status is a failed request: answered 1, so that the page is not left waiting.
    if (!isNumber(answered))
        return status(1);
    const double code = answered.toDouble();
    if (code != 0) {
        // The service's own code is passed on if it is a whole number within qint32: 404 stays
        // 404, while 2.5 and 3000000000 become 1. The range is tested before the cast, because
        // casting a double that does not fit is undefined behaviour.
        const bool fits = code == std::trunc(code) && code >= INT32_MIN && code <= INT32_MAX;
        return status(fits ? qint32(code) : 1);
    }
    const QVariantMap app = result.value(QStringLiteral("app")).toMap();
    // Only blanks are replaced, so escapes already in the address are not escaped twice.
    const QUrl url(app.value(QStringLiteral("url")).toString().replace(u' ', QStringLiteral("%20")));
    // The web screen opens https pages only: anything else opens nothing and says so.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return status(1);
    const auto application = QXAppDelegate::sharedAppDelegate();
    if (!application)
        return status(1);
    // This is the whole text behind the marker with its parameters, "chess/room/5" and not just
    // "chess".
    const QString scheme = partsOfAppURL(webAppMarker() + *shortName).value(QStringLiteral("appLink")).toString();
    application->removeExtAppController();
    application->showWebAppForURLSchemeTitleIconAnimated(url, scheme, app.value(QStringLiteral("title")).toString(),
                                                         QUrl(app.value(QStringLiteral("icon")).toString()), true);
    return status(0);
}

// A named friend is sent the notification directly; without one a picker lets the user choose.
// Both ways answer later through `pending` and return nothing, while a returned status map is the
// answer itself.
std::optional<QVariantMap> QXAppsAPI::handleNotifyPromptWithMessage(const std::shared_ptr<QXBridgeCall>& pending)
{
    const QVariantMap& call = pending->message();
    if (!isFromWelcomedClient(call))
        return status(1);
    const QVariantMap params = paramsOf(call);
    const QString clientId = decimalText(params.value(QStringLiteral("client_id"))).value_or(QString());
    // The notification's fields lie in a second "params" map inside the first one, next to
    // client_id.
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
            // The fraction is cut off, so 5.7 becomes 5, and the text must then match the same
            // number pattern as a contact id. A bad limit gives 4 even when a friend is named,
            // although only the picker uses it.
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
                                                     [pending](bool accepted) { pending->respondWithStatus(accepted ? 0 : 1); });
        return std::nullopt;
    }
    const auto picker = QXNotificationRecipientsPicker::make(context_.lock(), {*title, clientId, limit, *uri},
                                                             [pending](qint32 code) { pending->respondWithStatus(code); });
    const auto& screen = pending->screen();
    // Without a picker or a screen to show it on, no choice could ever come back, so the call is
    // answered here.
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
