#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

namespace peer {

class TestCertificateAuthority;

// The loopback public directory: persons who publish data about themselves, read one at a
// time at "/persons/<number>.json" and searched at "/persons.json" with the query keys "any"
// (label or city containing the text, or the number), "uin", "label" (containing), "city"
// (equal, regardless of case), "gender", "ageFrom", "ageTo" and "offset", a page at a time
// ("nextOffset" names the next page, 0 after the last). Every field but the number may be kept
// plain or wrapped as {"_content", "_priv"}: the service sends them as they are kept. A person
// asked for by a number it does not know gets status 1 and no users. Requests must carry
// "Authorization: IMToken <token>" when a token is set.
//
// Tests can make the next answers fail: a status other than 0, a body that is not JSON, 500, a
// dropped connection, an answer sent slowly in small pieces, or one held back part way.
class PublicDirectoryService {
public:
    enum class Fault {
        None,
        FailureStatus,  // {"result":{"status":<failureStatus>}}
        NotJson,        // 200 with an HTML page
        ServerError,    // 500
        DropConnection, // the connection closes before any answer
        Slow,           // the true answer, in pieces of 8 bytes 5 ms apart
        Stalled,        // the true answer stops after a few bytes until fixture().releaseStalled()
    };

    explicit PublicDirectoryService(const QString& token = QString());
    PublicDirectoryService(const TestCertificateAuthority& authority, const QString& token);
    ~PublicDirectoryService();
    PublicDirectoryService(const PublicDirectoryService&) = delete;
    PublicDirectoryService& operator=(const PublicDirectoryService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    // A person with the number (as text) and the members the answers carry for it (plain or
    // wrapped), e.g. {"label": "Ala", "city": {"_content": "Łódź", "_priv": 2}}. A number
    // published again gets the new fields.
    void addPerson(const QString& number, const QJsonObject& fields);
    void setPageSize(int size) { pageSize_ = size; }

    // The next `count` requests get the fault instead of their answer. A dropped request is
    // sent again by the HTTP client up to three more times: all of its attempts are dropped.
    void setFault(Fault fault, int count = 1, int failureStatus = 7);
    static constexpr int kAttemptsPerDroppedRequest = 4;

    QList<WebRequest> requests() const { return fixture_->requests(); }
    // The query texts of the searches received, exactly as they came on the wire.
    QStringList searchQueries() const;

private:
    PublicDirectoryService(std::unique_ptr<WebServiceFixture> fixture, const QString& token);

    struct Person {
        QString number;
        QJsonObject fields;
    };

    WebReply search(const WebRequest& request);
    WebReply get(const QString& number);
    WebReply faultReply(const WebRequest& request, bool search);
    bool authorised(const WebRequest& request) const;
    bool matches(const Person& person, const class QUrlQuery& query) const;

    std::unique_ptr<WebServiceFixture> fixture_;
    QString token_;
    std::vector<Person> persons_;
    int pageSize_ = 20;
    Fault fault_ = Fault::None;
    int faultsLeft_ = 0;
    int failureStatus_ = 7;
};

} // namespace peer
