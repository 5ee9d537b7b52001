/*
 * Turns directory requests into GET URLs and their JSON answers into lists of persons. The methods
 * that take a request check its parameters, build its URL on the configured base and pass the body
 * to resultForAnswer, which takes out "result" and picks the get or the search parser. Both
 * parsers end in one shared loop, told apart by a flag. Input that cannot be read becomes an
 * absent value instead of an error, so a caller has to look at which members of the result are
 * present.
 */
#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "protocol/QXNumber.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Every byte outside letters, digits and "-._~" is escaped, which covers the URL's own
// delimiters, the blank and every other character that could change the request's meaning.
QString pubDirEscaped(const QString& text)
{
    // The escapes stand for the text's UTF-8 bytes, so the output is plain ASCII and the Latin-1
    // conversion loses nothing: "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString userIdText(const QVariant& value)
{
    // A number held as a double goes through an integer first, so that its text cannot come out in
    // exponent form; one that gives no whole number yields an empty text.
    if (value.typeId() == QMetaType::Double) {
        const auto whole = qxWholeNumber(value.toDouble());
        return whole ? QString::number(*whole) : QString();
    }
    return value.toString();
}

// A number held by a JSON value: a number, or a text of a decimal integer.
std::optional<qint64> pubDirIntegerOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound lies just under 2^53, up to which a double holds each integer exactly, and
        // keeps the cast to qint64 in range. The cast drops a fraction: 22.9 gives 22.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

QString pubDirTextOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A text has already returned above, so this turns a JSON number into its whole decimal text;
    // booleans, arrays and null end as a null text.
    if (const auto number = pubDirIntegerOf(value); number && value.isDouble())
        return QString::number(*number);
    return QString();
}

// The wrapper's content when its privacy level lets the person's data be shown.
QJsonValue wrappedContent(const QJsonObject& wrapper)
{
    // A missing or unreadable level counts as 0 and so shows the content; a level of 5 or -1 hides
    // it.
    const qint64 level = pubDirIntegerOf(wrapper.value(QStringLiteral("_priv"))).value_or(0);
    if (level < 0 || level > 4)
        return QJsonValue(QJsonValue::Undefined);
    return wrapper.value(QStringLiteral("_content"));
}

// The person's number from the first member present of `members`; that member must be a
// text of a decimal number that is a QX number (1 ... 4294967295).
std::optional<qint64> pubDirPersonNumber(const QJsonObject& user, const QString& first)
{
    QJsonValue value = user.value(first);
    // The fallback depends on the type, not just on presence: {"uin": 123, "id": "456"} gives 456,
    // because the first member is a number and not a text.
    if (!value.isString())
        value = user.value(QStringLiteral("id"));
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok && qxIsValidNumber(number) ? std::optional<qint64>(number) : std::nullopt;
}

// Reads the fields that both kinds of answer share. Each goes through its privacy-aware getter
// first, so a hidden field ends up the same as an absent one.
void readCommonFields(QXPubDirAPIContact& person, const QJsonObject& user)
{
    person.setLabel(pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("label"), user)));
    person.setCity(pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("city"), user)));
    person.setAge(pubDirIntegerOf(QXPubDirAPIHandler::getDataForContentPrivNumberFieldKey(QStringLiteral("age"), user)));
}

QList<QXPubDirAPIContact> pubDirParseUsers(const QJsonArray& users, bool search)
{
    QList<QXPubDirAPIContact> persons;
    for (const QJsonValue& element : users) {
        // The limit counts persons kept, not elements seen: entries skipped below do not use it
        // up.
        if (persons.size() >= QXPubDirAPIHandler::kMaxPersonsPerAnswer)
            break;
        if (!element.isObject())
            continue;
        const QJsonObject user = element.toObject();
        const auto number = pubDirPersonNumber(user, search ? QStringLiteral("uin") : QStringLiteral("_uin"));
        // A person without a usable number is dropped whole, so each person in the returned list
        // has one.
        if (!number)
            continue;
        QXPubDirAPIContact person;
        person.setUin(number);
        readCommonFields(person, user);
        if (search) {
            const qint64 gender =
                pubDirIntegerOf(QXPubDirAPIHandler::getDataForContentPrivNumberFieldKey(QStringLiteral("gender"), user)).value_or(0);
            person.setGender(gender == 1 || gender == 2 ? int(gender) : 0);
            // Only the low byte of the status is kept, so 258 (0x102) becomes 2. A missing status,
            // or one whose low byte is 0 such as 256, is stored as 1; a person from a search
            // therefore never carries status 0.
            const int status = int(
                pubDirIntegerOf(QXPubDirAPIHandler::getDataForContentPrivNumberFieldKey(QStringLiteral("status"), user)).value_or(0)
                & 0xFF);
            person.setStatus(status == 0 ? 1 : status);
        } else {
            // A hidden or absent dictionary is undefined here; toObject() makes that an empty
            // object and so an empty map.
            person.setProperties(
                QXPubDirAPIHandler::getDataForContentPrivDictionaryFieldKey(QStringLiteral("properties"), user)
                    .toObject()
                    .toVariantMap());
            person.setEmail(pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("email"), user)));
            person.setWww(pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("wwwUrl"), user)));
            person.setPhone(pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("phone"), user)));
            person.setCellphone(
                pubDirTextOf(QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(QStringLiteral("cellphone"), user)));
        }
        persons.append(person);
    }
    return persons;
}

} // namespace

QXPubDirAPIHandler::QXPubDirAPIHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context)) {}

const QStringList& QXPubDirAPIHandler::requestTypes()
{
    static const QStringList types = {kQXPubDirAPIGetUserData, kQXPubDirAPIPutUserData, kQXPubDirAPISearchUserData};
    return types;
}

void QXPubDirAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
{
    engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<QXPubDirAPIHandler>(), requestTypes());
}

void QXPubDirAPIHandler::registerInContext(const std::shared_ptr<QXContextMutable>& context)
{
    // The class is entered even when there is no context or engine; only the registration of the
    // types depends on them.
    registerHandlerClass(QXAPIHandlerClass::of<QXPubDirAPIHandler>());
    if (context)
        if (const auto engine = context->apiDataEngine())
            registerRequestsInAPIDataEngine(*engine);
}

void QXPubDirAPIHandler::registerMemberMaker(QXContextMemberMakers& makers)
{
    // The makers are plain callbacks, so their holder can use the directory without naming this
    // class or its result type.
    makers.registerPubDirRequestsInAPIDataEngine = [](QXAPIDataEngine& engine) {
        registerHandlerClass(QXAPIHandlerClass::of<QXPubDirAPIHandler>());
        registerRequestsInAPIDataEngine(engine);
    };
    makers.publicDirectoryPersonOfRequest = [](const QXAPIDataRequest& request) -> std::optional<QXPublicDirectoryPerson> {
        const auto* result = request.resultAs<QXPubDirAPIResult>();
        // Comparing the optional status with 0 also turns away an answer without any status. The
        // check for an empty list has to come before front() below.
        if (request.requestType() != kQXPubDirAPIGetUserData || !result || result->status != 0 || !result->users
            || result->users->isEmpty())
            return std::nullopt;
        const QXPubDirAPIContact& first = result->users->front();
        return QXPublicDirectoryPerson{first.label(), first.age(), first.gender(), first.city()};
    };
    makers.publicDirectoryAnswered = [](const QXAPIDataRequest& request) {
        // Any status will do, a failing one included: this tells whether the directory answered,
        // not whether it found the person.
        const auto* result = request.resultAs<QXPubDirAPIResult>();
        return !request.error() && result && result->status.has_value();
    };
}

// True means the request is not fit to send: a needed parameter is missing or the type is unknown.
// Only presence is checked here, not the values.
bool QXPubDirAPIHandler::validateDataRequest(QXAPIDataRequest& request)
{
    const QVariantMap& params = request.params();
    const QString& type = request.requestType();
    if (type == kQXPubDirAPIGetUserData)
        return !params.contains(kQXPubDirAPIUserIdParam);
    if (type == kQXPubDirAPISearchUserData)
        return !params.contains(kQXPubDirAPISearchDataParam);
    if (type == kQXPubDirAPIPutUserData)
        return !params.contains(kQXPubDirAPIUserIdParam) || !params.contains(kQXPubDirAPIUserDataParam);
    return true;
}

QString QXPubDirAPIHandler::baseURL() const
{
    // The directory's address is reached only through a mutable context; without one, or without
    // its configurator, the base is empty.
    const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
    const auto configurator = mutableContext ? mutableContext->configurator() : nullptr;
    return configurator ? configurator->pubDirServer() : QString();
}

QUrl QXPubDirAPIHandler::getUserDataURL(const QString& base, const QString& userId)
{
    // Both texts go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, an escape such as "%20" in a text already inserted could be taken for a marker.
    // Strict mode makes a malformed address an invalid URL instead of a silently corrected one.
    return QUrl(QStringLiteral("%1/persons/%2.json").arg(base, pubDirEscaped(userId)), QUrl::StrictMode);
}

QUrl QXPubDirAPIHandler::searchUserDataURL(const QString& base, const QXPubDirQuery& criteria)
{
    // The base is inserted before any criteria are appended, so arg() never sees their percent
    // escapes.
    QString text = QStringLiteral("%1/persons.json").arg(base);
    bool first = true;
    // The map runs in key order, so equal criteria give equal URLs. City "Łódź" with offset "0"
    // gives "?city=%C5%81%C3%B3d%C5%BA&offset=0"; no criteria give no "?".
    for (auto it = criteria.cbegin(); it != criteria.cend(); ++it) {
        text += first ? QLatin1Char('?') : QLatin1Char('&');
        text += pubDirEscaped(it.key()) + QLatin1Char('=') + pubDirEscaped(it.value());
        first = false;
    }
    return QUrl(text, QUrl::StrictMode);
}

std::optional<net::HttpRequest> QXPubDirAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest& request)
{
    const QString& type = request.requestType();
    if (type == kQXPubDirAPIGetUserData)
        return qxGetRequestWithURL(getUserDataURL(baseURL(), userIdText(request.params().value(kQXPubDirAPIUserIdParam))));
    if (type == kQXPubDirAPISearchUserData) {
        // The parameter has to be stored as a QXPubDirQuery, as QXPubDirFetcher does with
        // QVariant::fromValue.
        const QVariant criteria = request.params().value(kQXPubDirAPISearchDataParam);
        return qxGetRequestWithURL(searchUserDataURL(baseURL(), criteria.value<QXPubDirQuery>()));
    }
    return std::nullopt;
}

std::any QXPubDirAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(
    const std::optional<QByteArray>& data, QXAPIDataRequest& request, const std::optional<net::HttpResponse>&,
    std::optional<fnd::Error>&)
{
    const QString& type = request.requestType();
    // No body gives an empty std::any, so resultAs finds nothing, whereas an unreadable body gives
    // a QXPubDirAPIResult with no member present. The HTTP response and the error are not
    // consulted or changed.
    if (!data || (type != kQXPubDirAPIGetUserData && type != kQXPubDirAPISearchUserData))
        return {};
    return resultForAnswer(*data, type == kQXPubDirAPISearchUserData);
}

QXPubDirAPIResult QXPubDirAPIHandler::resultForAnswer(QByteArrayView body, bool search)
{
    // The size is checked before the body is copied and parsed, which bounds the work; exactly
    // 1048576 bytes are still read.
    if (body.isEmpty() || body.size() > kMaxAnswerBytes)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    // A missing "result" comes out undefined, which both parsers answer with an empty result.
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    return search ? parseSearchUserDataResults(result) : parseGetUserDataResults(result);
}

QXPubDirAPIResult QXPubDirAPIHandler::parseSearchUserDataResults(const QJsonValue& result)
{
    QXPubDirAPIResult out;
    if (!result.isObject())
        return out;
    const QJsonObject object = result.toObject();
    out.status = pubDirIntegerOf(object.value(QStringLiteral("status")));
    out.nextOffset = pubDirIntegerOf(object.value(QStringLiteral("nextOffset")));
    // toArray() makes an empty array of a missing or mistyped "users", so once "result" is an
    // object the list is present, though perhaps empty.
    out.users = parseSearchUserDataUsers(object.value(QStringLiteral("users")).toArray());
    return out;
}

QXPubDirAPIResult QXPubDirAPIHandler::parseGetUserDataResults(const QJsonValue& result)
{
    QXPubDirAPIResult out;
    if (!result.isObject())
        return out;
    const QJsonObject object = result.toObject();
    out.status = pubDirIntegerOf(object.value(QStringLiteral("status")));
    const QJsonValue users = object.value(QStringLiteral("users"));
    // A get may carry its one person as a bare object; wrapping it in an array lets the same loop
    // read both shapes.
    out.users = parseGetUserDataUsers(users.isObject() ? QJsonArray{users} : users.toArray());
    return out;
}

// The flag selects the "uin" member with gender and status; the get variant below reads "_uin"
// with properties and contact details.
QList<QXPubDirAPIContact> QXPubDirAPIHandler::parseSearchUserDataUsers(const QJsonArray& users)
{
    return pubDirParseUsers(users, true);
}

QList<QXPubDirAPIContact> QXPubDirAPIHandler::parseGetUserDataUsers(const QJsonArray& users)
{
    return pubDirParseUsers(users, false);
}

QJsonValue QXPubDirAPIHandler::getDataForContentPrivStringFieldKey(const QString& key, const QJsonObject& user)
{
    const QJsonValue value = user.value(key);
    // The content of a wrapper is returned without a type check, so callers convert it themselves,
    // here with pubDirTextOf.
    if (value.isObject())
        return wrappedContent(value.toObject());
    return value.isString() ? value : QJsonValue(QJsonValue::Undefined);
}

QJsonValue QXPubDirAPIHandler::getDataForContentPrivNumberFieldKey(const QString& key, const QJsonObject& user)
{
    const QJsonValue value = user.value(key);
    if (value.isObject())
        return wrappedContent(value.toObject());
    // A plain value must be a real number, while a wrapped one may be a text: {"age": "22"} is
    // undefined, but {"age": {"_content": "22"}} reaches pubDirIntegerOf and gives 22.
    return value.isDouble() ? value : QJsonValue(QJsonValue::Undefined);
}

QJsonValue QXPubDirAPIHandler::getDataForContentPrivDictionaryFieldKey(const QString& key, const QJsonObject& user)
{
    // An object here is taken to be the wrapper itself, so a dictionary sent without "_content"
    // counts as absent.
    const QJsonValue value = user.value(key);
    if (!value.isObject())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue content = wrappedContent(value.toObject());
    return content.isObject() ? content : QJsonValue(QJsonValue::Undefined);
}
