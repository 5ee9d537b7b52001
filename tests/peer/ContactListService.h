#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peer {

class IMServer;
class TestCertificateAuthority;

// The loopback contact-list web service: a versioned contact list per account, at
// "/contactList/user,<number>" (GET the list or the changes since a version, POST creations
// and updates, DELETE attributes and contacts) and "/contactGroup/user,<number>?gid=&cid="
// (DELETE a group membership). Contacts get cids and attributes aids as the service gives
// them; every change raises the account's list version, and a write that names an older
// version than the current one gets 409, as does a read of changes from a version the
// service has no history for. Requests must carry "Authorization: IMToken <token>".
//
// Tests edit the list as another device would (each edit raises the version), can make the
// next answers fail (500 with an HTML page, 200 with an empty body, a dropped connection, 401,
// an answer that leaves a contact out), and
// with an IM server attached the service announces the account's list version (packet 92)
// after each login and after each edit made here.
class ContactListService {
public:
    enum class Fault {
        None,
        ServerErrorHtml, // 500 with an HTML page
        EmptyBody,       // 200 without a body
        DropConnection,  // the connection closes before any answer
        Unauthorized,    // 401
        ShortAnswer,     // the changes are made, but the answer lists one contact fewer than sent
    };
    struct Attribute {
        qint64 aid = 0;
        QString type;
        QString value;
    };
    struct Contact {
        qint64 cid = 0;
        std::vector<Attribute> attributes;
        QSet<qint64> gids;
        qint64 changedAt = 0;
        QString valueOf(const QString& type) const;
        std::optional<qint64> aidOf(const QString& type) const;
    };

    ContactListService();
    explicit ContactListService(const TestCertificateAuthority& authority);
    ~ContactListService();
    ContactListService(const ContactListService&) = delete;
    ContactListService& operator=(const ContactListService&) = delete;

    QUrl baseURL() const { return fixture_->baseURL(); }
    WebServiceFixture& fixture() { return *fixture_; }

    void addAccount(const QString& number, const QString& token);
    // Announce list versions to the sessions of the account on this IM server.
    void attachIMServer(IMServer& server);
    // Whether edits made here are announced at once (on by default; off, the next login or
    // announced edit tells the version).
    void setAnnounceChanges(bool announce) { announceChanges_ = announce; }

    qint64 version(const QString& number) const;
    std::vector<Contact> contacts(const QString& number) const;
    std::optional<Contact> contact(const QString& number, qint64 cid) const;
    std::optional<Contact> contactWithQXNumber(const QString& number, const QString& qxNumber) const;

    // Edits made elsewhere; each raises the version (and announces it).
    qint64 addContact(const QString& number, const QList<std::pair<QString, QString>>& attributes,
                      const QSet<qint64>& gids = {});
    void setAttribute(const QString& number, qint64 cid, const QString& type, const QString& value);
    void setGroups(const QString& number, qint64 cid, const QSet<qint64>& gids);
    void removeContact(const QString& number, qint64 cid);
    // Reads of changes since a version below this one get 409 (the history was dropped).
    void forgetHistoryBefore(const QString& number, qint64 version);

    // The account's list as a record (its version, each contact's cid, attributes and groups),
    // and the list put back from such a record, its history before that version dropped; a
    // record whose version cannot be read changes nothing and gives false; a contact that cannot
    // be read is left out alone, counted in `leftOut`.
    QJsonObject accountRecord(const QString& number) const;
    bool restoreAccount(const QString& number, const QJsonObject& record, int* leftOut = nullptr);
    // Told after each change of an account's list (its number), a client's or one made here.
    std::function<void(const QString&)> onChange;

    // The next `count` requests get the fault instead of their answer. The HTTP client sends a
    // read again, up to three more times, when its connection drops before the answer is
    // complete, and a write never: a dropped request drops all of its attempts.
    void setFault(Fault fault, int count = 1);
    static constexpr int kAttemptsPerDroppedRequest = 4;

    QList<WebRequest> requests() const { return fixture_->requests(); }
    QList<WebRequest> requestsOfMethod(const QString& method) const;

private:
    struct Account {
        QString token;
        qint64 version = 0;
        qint64 historyStart = 0;
        std::map<qint64, Contact> contacts;
    };

    WebReply handle(const QString& number, const QString& action, const WebRequest& request);
    WebReply faultReply(const WebRequest& request);
    WebReply readList(Account& account, const WebRequest& request);
    WebReply createOrUpdate(Account& account, const WebRequest& request);
    WebReply deleteAttributes(Account& account, const WebRequest& request);
    WebReply removeFromGroup(Account& account, const WebRequest& request);
    static WebReply versionReply(const Account& account, int status = 200);
    // A contact of a kept record, none when it cannot be read.
    static std::optional<Contact> restoredContact(const QJsonObject& entry, qint64 version);
    Contact* contactOf(const QString& number, qint64 cid);
    void bump(const QString& number);
    void announce(const QString& number);
    // A change made here, not by a client: announced to the account's sessions and told.
    void changed(const QString& number);

    std::unique_ptr<WebServiceFixture> fixture_;
    std::map<QString, Account> accounts_;
    qint64 nextCid_ = 100;
    qint64 nextAid_ = 1000;
    Fault fault_ = Fault::None;
    int faultsLeft_ = 0;
    IMServer* imServer_ = nullptr;
    bool announceChanges_ = true;
};

} // namespace peer
