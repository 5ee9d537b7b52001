/*
 * Keeps a versioned contact list for each account in memory and serves it over HTTPS, with reads
 * of what changed since a version and writes that must state the current one. A change raises the
 * list's version and stamps it on the contacts it touches, and readList compares that stamp with
 * the version the client names. Changes made by the test's own calls go through bump() and then
 * changed(), which tells the account's open IM sessions and calls onChange. Writes over HTTP go
 * through handle(), raise the version themselves and call onChange without an IM packet. Faults
 * set by the test are spent as requests arrive.
 */
#include "tests/peer/ContactListService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "platform/foundation/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace peer {

namespace {

constexpr std::uint32_t kContactListVersionPacket = 92;

// "a,,b" gives two types, and a missing parameter gives an empty list, which readList takes as no
// filter.
QStringList requestedTypes(const WebRequest& request)
{
    return request.query().queryItemValue(QStringLiteral("attributes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// An id a client names: a whole number from 0 on (it finds only the list's own).
std::optional<qint64> jsonId(const QJsonValue& value)
{
    // Only a JSON number passes: the string "5" gives no id.
    return value.isDouble() ? qxCheckedNumber<qint64>(value, 0) : std::nullopt;
}

// A list counts its versions and ids up from 1 and announces its version in 32 bits: a number
// beyond that, kept by the list or taken from a client, is none of this list's, and the next
// change could not count on from it.
constexpr qint64 kLargestListNumber = std::numeric_limits<std::int32_t>::max();

// The upper bound can be lowered by the caller, as restoredContact does to hold a contact's change
// to the list's version.
std::optional<qint64> listNumber(const QJsonValue& value, qint64 largest = kLargestListNumber)
{
    return value.isDouble() ? qxCheckedNumber<qint64>(value, 0, largest) : std::nullopt;
}

// A QSet has no dependable order, so ids are sorted to make answers and records the same from run
// to run.
QList<qint64> sortedGroupIds(const QSet<qint64>& gids)
{
    QList<qint64> sorted(gids.begin(), gids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QJsonArray sortedGroups(const QSet<qint64>& gids)
{
    QJsonArray out;
    for (const qint64 gid : sortedGroupIds(gids))
        out.append(gid);
    return out;
}

WebReply badRequest()
{
    return WebReply::text(400, "bad request");
}

} // namespace

// Gives the first match. A missing type and an empty value look the same here, and readList leaves
// out a contact in either case; aidOf() can tell them apart.
QString ContactListService::Contact::valueOf(const QString& type) const
{
    for (const Attribute& attribute : attributes)
        if (attribute.type == type)
            return attribute.value;
    return QString();
}

std::optional<qint64> ContactListService::Contact::aidOf(const QString& type) const
{
    for (const Attribute& attribute : attributes)
        if (attribute.type == type)
            return attribute.aid;
    return std::nullopt;
}

ContactListService::ContactListService() : fixture_(WebServiceFixture::https()) {}

ContactListService::ContactListService(const TestCertificateAuthority& authority) : fixture_(WebServiceFixture::https(authority)) {}

ContactListService::~ContactListService() = default;

// Calling this for a known number replaces its token and keeps its contacts and version. For
// number 100 the paths are "/contactList/user,100" and "/contactGroup/user,100". The routes name
// no method because handle() picks the action by method and answers 405 itself.
void ContactListService::addAccount(const QString& number, const QString& token)
{
    accounts_[number].token = token;
    for (const QString& action : {QStringLiteral("contactList"), QStringLiteral("contactGroup")}) {
        fixture_->route(QString(), QStringLiteral("/%1/user,%2").arg(action, number),
                        [this, number, action](const WebRequest& request) { return handle(number, action, request); });
    }
}

// The server is not owned. The observer captures this, so the service must still exist whenever a
// session logs in there. A login gets the version even when announceChanges_ is off, since that
// flag is read only in announce().
void ContactListService::attachIMServer(IMServer& server)
{
    imServer_ = &server;
    server.addLoginObserver([this](IMSession& session) {
        if (!session.account())
            return;
        const QString number = QString::number(session.account()->number);
        // Looked up with find, because operator[] would create an empty list for an account that
        // was never added.
        const auto account = accounts_.find(number);
        if (account == accounts_.end())
            return;
        // The body is the version as four little-endian bytes: version 258 goes out as 02 01 00
        // 00. This is why kLargestListNumber limits what a list may be restored to.
        QByteArray body(4, '\0');
        qToLittleEndian(std::uint32_t(account->second.version), body.data());
        session.send(kContactListVersionPacket, body);
    });
}

// An unknown account reads as version 0 and is not created by asking.
qint64 ContactListService::version(const QString& number) const
{
    const auto account = accounts_.find(number);
    return account == accounts_.end() ? 0 : account->second.version;
}

// The result is a copy in ascending cid order, so a caller may keep it across later changes.
std::vector<ContactListService::Contact> ContactListService::contacts(const QString& number) const
{
    std::vector<Contact> out;
    const auto account = accounts_.find(number);
    if (account != accounts_.end())
        for (const auto& [cid, contact] : account->second.contacts)
            out.push_back(contact);
    return out;
}

std::optional<ContactListService::Contact> ContactListService::contact(const QString& number, qint64 cid) const
{
    const auto account = accounts_.find(number);
    if (account == accounts_.end())
        return std::nullopt;
    const auto found = account->second.contacts.find(cid);
    if (found == account->second.contacts.end())
        return std::nullopt;
    return found->second;
}

std::optional<ContactListService::Contact> ContactListService::contactWithQXNumber(const QString& number,
                                                                                     const QString& qxNumber) const
{
    for (const Contact& contact : contacts(number))
        if (contact.valueOf(QStringLiteral("QXNumber")) == qxNumber)
            return contact;
    return std::nullopt;
}

// The pointer leads into the account's map. It survives other contacts being added, but not the
// removal of this contact or a restoreAccount() of the list.
ContactListService::Contact* ContactListService::contactOf(const QString& number, qint64 cid)
{
    auto& contacts = accounts_[number].contacts;
    const auto found = contacts.find(cid);
    return found == contacts.end() ? nullptr : &found->second;
}

// Must run before a contact is stamped. With the list at 4, the bump makes it 5 and the contact
// gets changedAt 5, so a client reading from version 4 receives it; stamped first, it would keep 4
// and look unchanged.
void ContactListService::bump(const QString& number)
{
    ++accounts_[number].version;
}

// Sends the version as it stands, so it belongs after bump(). The account may have several
// sessions open, and each gets the packet.
void ContactListService::announce(const QString& number)
{
    if (!imServer_ || !announceChanges_)
        return;
    QByteArray body(4, '\0');
    qToLittleEndian(std::uint32_t(version(number)), body.data());
    for (IMSession* session : imServer_->sessions())
        if (session->isOpen() && session->account() && QString::number(session->account()->number) == number)
            session->send(kContactListVersionPacket, body);
}

// Called last by the test-side changes, when the contact is already stored, so that a client or an
// onChange handler that reads the list at once finds the finished change.
void ContactListService::changed(const QString& number)
{
    announce(number);
    if (onChange)
        onChange(number);
}

// Attributes are stored as given, so a type listed twice becomes two attributes with their own
// aids. The counters for cids and aids belong to the service, not the account, so two accounts
// never get the same new id.
qint64 ContactListService::addContact(const QString& number, const QList<std::pair<QString, QString>>& attributes,
                                      const QSet<qint64>& gids)
{
    bump(number);
    Account& account = accounts_[number];
    Contact contact;
    contact.cid = nextCid_++;
    for (const auto& [type, value] : attributes)
        contact.attributes.push_back({nextAid_++, type, value});
    contact.gids = gids;
    contact.changedAt = account.version;
    account.contacts[contact.cid] = contact;
    changed(number);
    return contact.cid;
}

// An unknown cid changes nothing: no new version and no announcement. An existing attribute keeps
// its aid, while a new type takes the next one. Setting the value it already has still counts as a
// change.
void ContactListService::setAttribute(const QString& number, qint64 cid, const QString& type, const QString& value)
{
    Contact* contact = contactOf(number, cid);
    if (!contact)
        return;
    bump(number);
    auto existing = std::find_if(contact->attributes.begin(), contact->attributes.end(),
                                 [&type](const Attribute& a) { return a.type == type; });
    if (existing != contact->attributes.end())
        existing->value = value;
    else
        contact->attributes.push_back({nextAid_++, type, value});
    contact->changedAt = version(number);
    changed(number);
}

// Replaces the whole set, unlike a client's write, which only adds groups. An empty set takes the
// contact out of every group.
void ContactListService::setGroups(const QString& number, qint64 cid, const QSet<qint64>& gids)
{
    Contact* contact = contactOf(number, cid);
    if (!contact)
        return;
    bump(number);
    contact->gids = gids;
    contact->changedAt = version(number);
    changed(number);
}

// The version rises even when the cid is unknown. No record of the removal is kept: clients notice
// it because readList names every listed contact and this cid is no longer among them.
void ContactListService::removeContact(const QString& number, qint64 cid)
{
    bump(number);
    accounts_[number].contacts.erase(cid);
    changed(number);
}

// Reads from a version below this one are then answered 409, except from 0, which asks for the
// whole list. With a start of 5, reading from 3 is refused while 5 and 0 are served.
void ContactListService::forgetHistoryBefore(const QString& number, qint64 version)
{
    accounts_[number].historyStart = version;
}

// The count is in requests as the client's code sees them. A dropped GET is sent again by the HTTP
// client and arrives several times, so the count is multiplied by the attempts each one takes.
void ContactListService::setFault(Fault fault, int count)
{
    fault_ = fault;
    faultsLeft_ = fault == Fault::DropConnection ? count * kAttemptsPerDroppedRequest : count;
}

QList<WebRequest> ContactListService::requestsOfMethod(const QString& method) const
{
    QList<WebRequest> out;
    for (const WebRequest& request : fixture_->requests())
        if (request.method == method)
            out.append(request);
    return out;
}

// Spends the fault and builds its answer without touching the list, so a write that meets a fault
// here is not carried out. The fault_ value stays set afterwards; it is faultsLeft_ reaching 0
// that ends it.
WebReply ContactListService::faultReply(const WebRequest& request)
{
    // A write goes out once however its connection ends: it spends every attempt of a dropped
    // request at once.
    const bool sentOnce = fault_ == Fault::DropConnection && request.method != QLatin1String("GET");
    faultsLeft_ = std::max(0, faultsLeft_ - (sentOnce ? kAttemptsPerDroppedRequest : 1));
    switch (fault_) {
    case Fault::ServerErrorHtml:
        return WebReply::text(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    case Fault::EmptyBody:
        return WebReply::text(200, QByteArray(), "application/json");
    case Fault::DropConnection: {
        WebReply reply = WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject()}}));
        // Nothing is written before the drop: the HTTP client sends a request again only when
        // its connection closed before any answer, and a head that reached it first (as it did
        // now and then on a loaded machine) made it give up at once, leaving attempts unspent.
        reply.stallBeforeHead = true;
        // The drop is left to the event loop so that it happens after this reply has been returned
        // to the fixture. The lambda holds the fixture's pointer, not this.
        WebServiceFixture* fixture = fixture_.get();
        QTimer::singleShot(0, [fixture] { fixture->dropConnections(); });
        return reply;
    }
    case Fault::Unauthorized:
        return WebServiceFixture::unauthorized();
    // ShortAnswer is kept away from here by handle() and spent in createOrUpdate, because it needs
    // a write that was really carried out.
    case Fault::None:
    case Fault::ShortAnswer:
        break;
    }
    return WebReply::text(500, "no fault");
}

// A 409 and a successful delete share this body, so a refused client learns the current version
// from the refusal.
WebReply ContactListService::versionReply(const Account& account, int status)
{
    QJsonObject result{{QStringLiteral("x-contactlist-version"), account.version}};
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}), status);
}

// The order of the checks matters: a wrong token is refused before a fault is spent, and a fault
// answers before the version is looked at. A read needs no version header, so it is served ahead
// of that check.
WebReply ContactListService::handle(const QString& number, const QString& action, const WebRequest& request)
{
    Account& account = accounts_[number];
    if (request.header("Authorization") != ("IMToken " + account.token).toUtf8())
        return WebServiceFixture::unauthorized();
    if (faultsLeft_ > 0 && fault_ != Fault::ShortAnswer)
        return faultReply(request);
    if (action == QLatin1String("contactList") && request.method == QLatin1String("GET"))
        return readList(account, request);
    // Every write names the version it was made from.
    bool known = false;
    // A missing header or one that is not a number gives 400, not a version conflict.
    const qint64 stated = request.header("X-Contactlist-Version").toLongLong(&known);
    if (!known)
        return badRequest();
    // With the list at 7, a write made from 6 gets 409 with version 7 and changes nothing. This
    // keeps a client from writing over changes it has not read.
    if (stated != account.version)
        return versionReply(account, 409);
    // Stays the answer when no pair of action and method below matches, such as a POST to
    // contactGroup.
    WebReply reply = WebReply::text(405, "method not allowed");
    if (action == QLatin1String("contactList") && request.method == QLatin1String("POST"))
        reply = createOrUpdate(account, request);
    else if (action == QLatin1String("contactList") && request.method == QLatin1String("DELETE"))
        reply = deleteAttributes(account, request);
    else if (action == QLatin1String("contactGroup") && request.method == QLatin1String("DELETE"))
        reply = removeFromGroup(account, request);
    // Only a write that was carried out is reported; 400, 404 and 405 leave the version as it was.
    // The writing client learns the new version from its reply.
    if (reply.status / 100 == 2 && onChange)
        onChange(number);
    return reply;
}

// Writes the form restoreAccount() reads. The token and the history start are not in it. An
// unknown account gives an empty object, which restoreAccount() refuses for lack of a version.
QJsonObject ContactListService::accountRecord(const QString& number) const
{
    const auto account = accounts_.find(number);
    if (account == accounts_.end())
        return {};
    QJsonArray contacts;
    for (const auto& [cid, contact] : account->second.contacts) {
        QJsonArray attributes;
        for (const Attribute& attribute : contact.attributes)
            attributes.append(QJsonObject{{QStringLiteral("aid"), attribute.aid},
                                          {QStringLiteral("type"), attribute.type},
                                          {QStringLiteral("value"), attribute.value}});
        contacts.append(QJsonObject{{QStringLiteral("cid"), cid},
                                    {QStringLiteral("changedAt"), contact.changedAt},
                                    {QStringLiteral("attributes"), attributes},
                                    {QStringLiteral("gids"), sortedGroups(contact.gids)}});
    }
    return {{QStringLiteral("version"), account->second.version}, {QStringLiteral("contacts"), contacts}};
}

// Everything is read into local variables first, so a false return leaves the account and the
// counters as they were, and leftOut unset. A contact that cannot be restored is dropped and
// counted, and the others are kept. The account's token is not touched.
bool ContactListService::restoreAccount(const QString& number, const QJsonObject& record, int* leftOut)
{
    const auto version = listNumber(record.value(QStringLiteral("version")));
    if (!version || !record.value(QStringLiteral("contacts")).isArray())
        return false;
    std::map<qint64, Contact> contacts;
    qint64 nextCid = nextCid_;
    qint64 nextAid = nextAid_;
    int left = 0;
    for (const QJsonValue& element : record.value(QStringLiteral("contacts")).toArray()) {
        if (auto contact = restoredContact(element.toObject(), *version)) {
            // New ids must not meet restored ones. With the next cid at 4, a restored cid 9 moves
            // it to 10, while a restored cid 2 leaves it at 4. The counters never go down, since
            // other accounts draw on them too.
            nextCid = std::max(nextCid, contact->cid + 1);
            for (const Attribute& attribute : contact->attributes)
                nextAid = std::max(nextAid, attribute.aid + 1);
            contacts[contact->cid] = std::move(*contact);
        } else {
            ++left;
        }
    }
    nextCid_ = nextCid;
    nextAid_ = nextAid;
    Account& account = accounts_[number];
    account.version = *version;
    // The record does not tell what happened before its version, so history starts there. Restored
    // at 8, a client that holds 7 gets 409 and can read from 0, while one that holds 8 carries on.
    account.historyStart = *version;
    account.contacts = std::move(contacts);
    if (leftOut)
        *leftOut = left;
    return true;
}

// One bad number anywhere refuses the whole contact, so a contact is never restored with some of
// its attributes or groups lost. A missing "attributes" or "gids" counts as empty, and a missing
// type or value as an empty string.
std::optional<ContactListService::Contact> ContactListService::restoredContact(const QJsonObject& entry, qint64 version)
{
    const auto cid = listNumber(entry.value(QStringLiteral("cid")));
    // A contact changes with the list: never at a later version than the list's own.
    const auto changedAt = listNumber(entry.value(QStringLiteral("changedAt")), version);
    if (!cid || !changedAt)
        return std::nullopt;
    Contact contact;
    contact.cid = *cid;
    contact.changedAt = *changedAt;
    for (const QJsonValue& attributeValue : entry.value(QStringLiteral("attributes")).toArray()) {
        const QJsonObject attribute = attributeValue.toObject();
        const auto aid = listNumber(attribute.value(QStringLiteral("aid")));
        if (!aid)
            return std::nullopt;
        contact.attributes.push_back(
            {*aid, attribute.value(QStringLiteral("type")).toString(), attribute.value(QStringLiteral("value")).toString()});
    }
    for (const QJsonValue& gid : entry.value(QStringLiteral("gids")).toArray()) {
        const auto id = listNumber(gid);
        if (!id)
            return std::nullopt;
        contact.gids.insert(*id);
    }
    return contact;
}

// Names every contact that has a QXNumber, but fills in attributes and groups only for those
// changed after the given version. Reading from 4, a contact with changedAt 5 comes whole, and one
// with changedAt 4 comes as its cid with two empty arrays. The bare cids tell the client which
// contacts still exist.
WebReply ContactListService::readList(Account& account, const WebRequest& request)
{
    bool known = false;
    const qint64 since = request.query().queryItemValue(QStringLiteral("changedFromVersion")).toLongLong(&known);
    if (!known || since < 0)
        return badRequest();
    // Refuses a version the list has not reached and one older than its history. Version 0 passes
    // both tests, as it asks for everything and needs no history.
    if (since > account.version || (since > 0 && since < account.historyStart))
        return versionReply(account, 409);
    const QStringList types = requestedTypes(request);
    QByteArray body = "{\"result\":{\"contacts\":[";
    // An estimate of 200 bytes a contact that spares repeated growth on long lists; the body may
    // still grow past it.
    body.reserve(qsizetype(account.contacts.size()) * 200);
    bool first = true;
    for (const auto& [cid, contact] : account.contacts) {
        if (contact.valueOf(QStringLiteral("QXNumber")).isEmpty())
            continue;
        if (!first)
            body += ',';
        first = false;
        body += "{\"cid\":" + QByteArray::number(cid) + ",\"attributes\":[";
        QByteArray gids;
        // The test for 0 is needed for a restored contact whose changedAt is 0, which would not be
        // greater than it.
        if (since == 0 || contact.changedAt > since) {
            bool firstAttribute = true;
            for (const Attribute& attribute : contact.attributes) {
                if (!types.isEmpty() && !types.contains(attribute.type))
                    continue;
                if (!firstAttribute)
                    body += ',';
                firstAttribute = false;
                body += "{\"type\":";
                fnd::json::appendString(body, attribute.type);
                body += ",\"value\":";
                fnd::json::appendString(body, attribute.value);
                body += ",\"aid\":" + QByteArray::number(attribute.aid) + '}';
            }
            for (const qint64 gid : sortedGroupIds(contact.gids))
                gids += (gids.isEmpty() ? "" : ",") + QByteArray::number(gid);
        }
        body += "],\"gids\":[" + gids + "]}";
    }
    // The client can send this number as its next changedFromVersion or as the version its next
    // write is made from.
    body += "],\"x-contactlist-version\":" + QByteArray::number(account.version) + "}}";
    return WebReply::text(200, body, "application/json");
}

// Stores the entries that carry a cid as updates and the ones without as new contacts, then
// answers with the ids given out. The version goes up once for the request, so all its contacts
// share one changedAt.
WebReply ContactListService::createOrUpdate(Account& account, const WebRequest& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject() || !document.object().value(QStringLiteral("contacts")).isArray())
        return badRequest();
    const QJsonArray entries = document.object().value(QStringLiteral("contacts")).toArray();
    // Checked whole before anything changes.
    for (const QJsonValue& element : entries) {
        if (!element.isObject())
            return badRequest();
        const QJsonValue cid = element.toObject().value(QStringLiteral("cid"));
        // Only an absent cid means a new contact. A null, a string or an unknown number gives 404
        // for the whole request, even if the other entries are good.
        if (!cid.isUndefined() && (!jsonId(cid) || !account.contacts.count(*jsonId(cid))))
            return WebReply::text(404, "no such contact");
    }
    ++account.version;
    QJsonArray answered;
    for (const QJsonValue& element : entries) {
        const QJsonObject entry = element.toObject();
        const auto cid = jsonId(entry.value(QStringLiteral("cid")));
        Contact* contact = nullptr;
        if (cid) {
            // The check above has found this cid, so operator[] cannot create a contact here.
            contact = &account.contacts[*cid];
        } else {
            Contact made;
            made.cid = nextCid_++;
            // Points at the stored copy, not at the local one, so the attributes added below reach
            // the list.
            contact = &(account.contacts[made.cid] = made);
        }
        for (const QJsonValue& attributeValue : entry.value(QStringLiteral("attributes")).toArray()) {
            const QJsonObject attribute = attributeValue.toObject();
            const QString value = attribute.value(QStringLiteral("value")).toString();
            // An attribute sent with an aid is matched by that alone: its type is ignored, and an
            // aid this contact lacks changes nothing. Without an aid the type decides, and a new
            // type gets a new aid.
            if (const auto aid = jsonId(attribute.value(QStringLiteral("aid")))) {
                for (Attribute& existing : contact->attributes)
                    if (existing.aid == *aid)
                        existing.value = value;
                continue;
            }
            const QString type = attribute.value(QStringLiteral("type")).toString();
            if (type.isEmpty())
                continue;
            auto existing = std::find_if(contact->attributes.begin(), contact->attributes.end(),
                                         [&type](const Attribute& a) { return a.type == type; });
            if (existing != contact->attributes.end())
                existing->value = value;
            else
                contact->attributes.push_back({nextAid_++, type, value});
        }
        // Groups are only added: a contact in 1 and 2 sent with [3] ends in 1, 2 and 3. Leaving a
        // group is a request of its own, served by removeFromGroup. Values that are not list
        // numbers are passed over.
        for (const QJsonValue& gid : entry.value(QStringLiteral("gids")).toArray())
            if (const auto id = listNumber(gid))
                contact->gids.insert(*id);
        contact->changedAt = account.version;
        // Lists all the contact's attributes, not just those sent, since the client needs their
        // aids to change or delete them later. Values are left out.
        QJsonArray attributes;
        for (const Attribute& attribute : contact->attributes)
            attributes.append(QJsonObject{{QStringLiteral("type"), attribute.type}, {QStringLiteral("aid"), attribute.aid}});
        answered.append(QJsonObject{{QStringLiteral("cid"), contact->cid},
                                    {QStringLiteral("attributes"), attributes},
                                    {QStringLiteral("gids"), sortedGroups(contact->gids)}});
    }
    // The last contact is missing from the answer only: it is stored, and the version covers it.
    // An answer with no contacts has nothing to shorten and leaves the fault unspent.
    if (faultsLeft_ > 0 && fault_ == Fault::ShortAnswer && !answered.isEmpty()) {
        --faultsLeft_;
        answered.removeLast();
    }
    QJsonObject result{{QStringLiteral("contacts"), answered}, {QStringLiteral("x-contactlist-version"), account.version}};
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
}

// Entries with an unknown cid are skipped, where createOrUpdate would refuse the request. The
// version goes up once for the request, even if nothing matched.
WebReply ContactListService::deleteAttributes(Account& account, const WebRequest& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject() || !document.object().value(QStringLiteral("contacts")).isArray())
        return badRequest();
    ++account.version;
    for (const QJsonValue& element : document.object().value(QStringLiteral("contacts")).toArray()) {
        const QJsonObject entry = element.toObject();
        const auto cid = jsonId(entry.value(QStringLiteral("cid")));
        if (!cid || !account.contacts.count(*cid))
            continue;
        Contact& contact = account.contacts[*cid];
        QSet<qint64> aids;
        for (const QJsonValue& aid : entry.value(QStringLiteral("aids")).toArray())
            if (const auto id = jsonId(aid))
                aids.insert(*id);
        // An aid that belongs to another contact matches nothing here, so a client cannot remove
        // it through the wrong cid.
        std::erase_if(contact.attributes, [&aids](const Attribute& a) { return aids.contains(a.aid); });
        contact.changedAt = account.version;
        // A contact without attributes is gone.
        if (contact.attributes.empty())
            account.contacts.erase(*cid);
    }
    return versionReply(account);
}

// Takes both ids from the query, and a request with a body is refused. The contact stays in the
// list even when it leaves its last group.
WebReply ContactListService::removeFromGroup(Account& account, const WebRequest& request)
{
    bool gidKnown = false;
    bool cidKnown = false;
    const qint64 gid = request.query().queryItemValue(QStringLiteral("gid")).toLongLong(&gidKnown);
    const qint64 cid = request.query().queryItemValue(QStringLiteral("cid")).toLongLong(&cidKnown);
    if (!gidKnown || !cidKnown || !request.body.isEmpty())
        return badRequest();
    const auto found = account.contacts.find(cid);
    if (found == account.contacts.end())
        return WebReply::text(404, "no such contact");
    // Raised only once the contact is found, so a 404 leaves the version alone. A contact that was
    // not in the group still counts as changed.
    ++account.version;
    found->second.gids.remove(gid);
    found->second.changedAt = account.version;
    return versionReply(account);
}

} // namespace peer
