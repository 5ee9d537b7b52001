/*
 * Answers directory searches and single-person lookups over a web fixture, from a list of people
 * held in memory. Both kinds of request take the same path: the token is checked first, then a
 * fault reply is given while any are left to give, and otherwise the list is read. The list is
 * read when a request comes, so a change to a person shows in the next answer. A person's own
 * address exists only once that person has been added, while the search address is there from
 * construction.
 */
#include "tests/peer/PublicDirectoryService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

namespace peer {

namespace {

const QString kSearchPath = QStringLiteral("/persons.json");

// A field's value as kept, whether plain or wrapped.
QJsonValue plain(const QJsonObject& fields, const QString& key)
{
    // A wrapped field such as {"_content": "Ann"} gives "Ann"; a missing key, or an object without
    // "_content", gives an undefined value, which reads as empty text or as the caller's default.
    const QJsonValue value = fields.value(key);
    return value.isObject() ? value.toObject().value(QStringLiteral("_content")) : value;
}

// Whole numbers become decimal text, so a gender kept as 2 or as "2" matches the same query; a
// missing field gives an empty string.
QString plainText(const QJsonObject& fields, const QString& key)
{
    const QJsonValue value = plain(fields, key);
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

WebReply answer(const QJsonObject& result)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
}

} // namespace

// The null pointer makes the last constructor create its default HTTPS fixture.
PublicDirectoryService::PublicDirectoryService(const QString& token)
    : PublicDirectoryService(std::unique_ptr<WebServiceFixture>(), token)
{
}

PublicDirectoryService::PublicDirectoryService(const TestCertificateAuthority& authority, const QString& token)
    : PublicDirectoryService(WebServiceFixture::https(authority), token)
{
}

PublicDirectoryService::PublicDirectoryService(std::unique_ptr<WebServiceFixture> fixture, const QString& token)
    : fixture_(fixture ? std::move(fixture) : WebServiceFixture::https()), token_(token)
{
    fixture_->route(QStringLiteral("GET"), kSearchPath, [this](const WebRequest& request) {
        // The token comes before the fault, so a refused request does not use up a fault.
        if (!authorised(request))
            return WebServiceFixture::unauthorized();
        return faultsLeft_ > 0 ? faultReply(request, true) : search(request);
    });
}

PublicDirectoryService::~PublicDirectoryService() = default;

void PublicDirectoryService::addPerson(const QString& number, const QJsonObject& fields)
{
    // A person published again changes the data in place.
    for (Person& person : persons_)
        if (person.number == number) {
            // The route made at the first publication still serves, because it holds only the
            // number and looks up the fields on each request.
            person.fields = fields;
            return;
        }
    persons_.push_back({number, fields});
    fixture_->route(QStringLiteral("GET"), QStringLiteral("/persons/%1.json").arg(number),
                    [this, number](const WebRequest& request) {
                        if (!authorised(request))
                            return WebServiceFixture::unauthorized();
                        return faultsLeft_ > 0 ? faultReply(request, false) : get(number);
                    });
}

void PublicDirectoryService::setFault(Fault fault, int count, int failureStatus)
{
    fault_ = fault;
    // The client repeats a dropped request and every attempt uses up one fault, so the count is
    // multiplied to stay a number of requests, not of attempts.
    faultsLeft_ = fault == Fault::DropConnection ? count * kAttemptsPerDroppedRequest : count;
    failureStatus_ = failureStatus;
}

QStringList PublicDirectoryService::searchQueries() const
{
    QStringList out;
    // Filtering by path leaves out person lookups; the queries stay percent-encoded.
    for (const WebRequest& request : fixture_->requests())
        if (request.path() == kSearchPath)
            out << request.url.query(QUrl::FullyEncoded);
    return out;
}

bool PublicDirectoryService::authorised(const WebRequest& request) const
{
    // An empty token lets every request in; otherwise the header must match exactly, case
    // included.
    return token_.isEmpty() || request.header("Authorization") == ("IMToken " + token_).toUtf8();
}

// Every condition present must hold, and an absent one does not narrow the result.
bool PublicDirectoryService::matches(const Person& person, const QUrlQuery& query) const
{
    const auto value = [&query](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    const QString label = plainText(person.fields, QStringLiteral("label"));
    const QString city = plainText(person.fields, QStringLiteral("city"));
    if (query.hasQueryItem(QStringLiteral("any"))) {
        const QString any = value("any");
        // Part of a label or city is enough here, but a number must match whole.
        if (!label.contains(any, Qt::CaseInsensitive) && !city.contains(any, Qt::CaseInsensitive) && person.number != any)
            return false;
    }
    if (query.hasQueryItem(QStringLiteral("uin")) && person.number != value("uin"))
        return false;
    if (query.hasQueryItem(QStringLiteral("label")) && !label.contains(value("label"), Qt::CaseInsensitive))
        return false;
    // Unlike the label, the city must match whole, though in any case.
    if (query.hasQueryItem(QStringLiteral("city")) && city.compare(value("city"), Qt::CaseInsensitive) != 0)
        return false;
    if (query.hasQueryItem(QStringLiteral("gender")) && plainText(person.fields, QStringLiteral("gender")) != value("gender"))
        return false;
    // An age that is missing or not a number becomes -1. It fails a lower bound such as 18 by
    // itself, but would pass an upper one, hence the explicit test for a negative age below.
    const qint64 age = plain(person.fields, QStringLiteral("age")).toInteger(-1);
    if (query.hasQueryItem(QStringLiteral("ageFrom")) && age < value("ageFrom").toLongLong())
        return false;
    if (query.hasQueryItem(QStringLiteral("ageTo")) && (age < 0 || age > value("ageTo").toLongLong()))
        return false;
    return true;
}

WebReply PublicDirectoryService::search(const WebRequest& request)
{
    const QUrlQuery query = request.query();
    QJsonArray found;
    for (const Person& person : persons_)
        if (matches(person, query)) {
            QJsonObject user = person.fields;
            user.insert(QStringLiteral("uin"), person.number);
            found.append(user);
        }
    // A missing or unreadable offset counts as 0, and a negative one is raised to 0.
    const qsizetype offset = std::max<qsizetype>(0, query.queryItemValue(QStringLiteral("offset")).toLongLong());
    QJsonArray page;
    for (qsizetype i = offset; i < found.size() && i < offset + pageSize_; ++i)
        page.append(found.at(i));
    // Zero tells the client there is no further page. With 5 matches and a page size of 2, offsets
    // 0, 2 and 4 give next offsets 2, 4 and 0.
    const qsizetype next = offset + pageSize_ < found.size() ? offset + pageSize_ : 0;
    return answer({{QStringLiteral("status"), 0}, {QStringLiteral("nextOffset"), next}, {QStringLiteral("users"), page}});
}

WebReply PublicDirectoryService::get(const QString& number)
{
    for (const Person& person : persons_)
        if (person.number == number) {
            QJsonObject user = person.fields;
            // A lookup names the number "_uin", where a search names it "uin".
            user.insert(QStringLiteral("_uin"), person.number);
            return answer({{QStringLiteral("status"), 0}, {QStringLiteral("users"), QJsonArray{user}}});
        }
    return answer({{QStringLiteral("status"), 1}, {QStringLiteral("users"), QJsonArray()}});
}

WebReply PublicDirectoryService::faultReply(const WebRequest& request, bool isSearch)
{
    // Searches and lookups draw on the same count.
    --faultsLeft_;
    switch (fault_) {
    case Fault::FailureStatus:
        return answer({{QStringLiteral("status"), failureStatus_}});
    case Fault::NotJson:
        return WebReply::text(200, "<html><body>directory</body></html>", "text/html");
    case Fault::ServerError:
        return WebReply::text(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    case Fault::DropConnection: {
        WebReply reply = answer({});
        // Nothing before the drop, so the client sends it again every time (a head received
        // first ends the request at once).
        reply.stallBeforeHead = true;
        WebServiceFixture* fixture = fixture_.get();
        // The zero timer runs only when control is back in the event loop, after this reply has
        // been returned.
        QTimer::singleShot(0, [fixture] { fixture->dropConnections(); });
        return reply;
    }
    case Fault::Slow:
    case Fault::Stalled: {
        // The content is the ordinary answer and only its delivery is disturbed. The number is cut
        // from the path: "/persons/123.json" gives "123.json", then "123".
        WebReply reply = isSearch ? search(request) : get(request.path().section(QLatin1Char('/'), 2).section(QLatin1Char('.'), 0, 0));
        if (fault_ == Fault::Slow)
            reply.inPieces(8, std::chrono::milliseconds(5));
        else
            reply.stallAfter = 5;
        return reply;
    }
    case Fault::None:
        break;
    }
    return isSearch ? search(request) : WebReply::text(404, "not found");
}

} // namespace peer
