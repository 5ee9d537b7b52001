/*
 * Builds the two sides the chat benchmarks compare: a live profile whose stores sit in a temporary
 * directory, and a plain SQLite connection to a file with the same tables. Layout turns the
 * model's keys into table and column names, Raw puts them into statements prepared once, and its
 * find, create and insert methods draw row keys from one shared counter. Apart from append, these
 * methods open no transaction, so the caller groups the commits. SQL errors are printed and the
 * run goes on. prepareProcess must run before the application object and prepareStores before the
 * first Profile.
 */
#pragma once

// A profile with the chat store on its own data root, and the chat store's file written with
// plain SQLite: the layout the store makes from the chats model, and a writer of persons, chats
// and messages with prepared statements kept for the whole run. Shared by the chat benchmarks,
// whose raw sides do the same work as the store's.
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsIds.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "bench/PairedRatio.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Entity.h"
#include "platform/store/Model.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace bench_chats {

// One profile with the chats module's records, on its own data root.
struct Profile {
    // Declared first and so destroyed last, which keeps the directory until the managers below
    // have been released.
    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;

    Profile()
    {
        // The data root is process-wide, so it must be set before the managers are made, and a
        // later Profile redirects it for whatever asks afterwards.
        fnd::paths::setDataRoot(dataRoot.path());
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
    }
    std::shared_ptr<store::Context> store() const { return profile->managedObjectContext(); }
    QString path() const { return profile->persistentStoreURL().toLocalFile(); }
};


constexpr int kChats = 1000;
constexpr int kMessagesPerChat = 100;
constexpr int kLongChat = 10000;
constexpr qint64 kOwn = 1000;
constexpr qint64 kFirstPartner = 100000;
const QDateTime kStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

inline QString bodyFor(int i)
{
    return QStringLiteral("Wiadomość numer %1 — treść do zapisania").arg(i);
}

// Shifts Unix milliseconds by a fixed offset and keeps the fraction: kStart becomes 788961600.0,
// and one second later is 788961601.0.
inline double referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
}

struct Layout {
    // The entity pointers lead into this model, so it comes first and they hold only as long as it
    // lives.
    std::shared_ptr<store::Model> model = QXChatsDataModel::managedObjectModel();
    const store::Entity* chat = model->entityNamed(QXChatsDataModel::kChatEntity);
    const store::Entity* state = model->entityNamed(QXChatsDataModel::kChatStateEntity);
    const store::Entity* person = model->entityNamed(QXChatsDataModel::kQXInterlocutorEntity);
    const store::Entity* message = model->entityNamed(QXChatsDataModel::kPlainTextMessageEntity);

    // Looks for key among the attributes first, then among the relationships. The key must be one
    // of the two and have a column in the entity's table; interlocutors is reached through its
    // join table instead.
    static std::string column(const store::Entity* e, const char* key)
    {
        const QString name = QString::fromLatin1(key);
        const int attribute = e->indexOfAttribute(name);
        const int c = attribute >= 0 ? e->attributeColumn(attribute) : e->relationshipColumn(e->indexOfRelationship(name));
        return e->tableColumns()[std::size_t(c)].name;
    }
    // The result begins with AND, so it can only follow a condition already in the WHERE clause;
    // it is empty when the entity needs no filter.
    static std::string kind(const store::Entity* e, const std::string& alias)
    {
        return e->kindCondition().empty() ? std::string() : " AND " + alias + ".qx_ent" + e->kindCondition();
    }
    int interlocutors() const { return chat->indexOfRelationship(QStringLiteral("interlocutors")); }
};

inline void exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    // SQLite allocates the error text, so it has to go back through sqlite3_free; on success there
    // is none to free.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), message);
        sqlite3_free(message);
    }
}

// The caller owns the statement and must finalize it before closing db. On a failure the error is
// printed and the result is null.
inline sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    return statement;
}

// For statements that return no rows: a row counts as a failure here. The reset readies the
// statement but keeps its bound values, so callers bind the parameters anew before each step.
inline void step(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(statement);
}

// A file laid out by the store from the same model, written and read with plain SQLite.
struct Raw {
    Layout layout;
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* findPerson = nullptr;
    sqlite3_stmt* insertPerson = nullptr;
    sqlite3_stmt* findChat = nullptr;
    sqlite3_stmt* insertState = nullptr;
    sqlite3_stmt* insertChat = nullptr;
    sqlite3_stmt* insertMember = nullptr;
    sqlite3_stmt* insertMessage = nullptr;
    sqlite3_stmt* updateEnds = nullptr;
    // One counter serves every table. It starts at 1 because 0 stands for not found in the lookups
    // below; over an existing file the caller must first move it past the stored keys.
    qint64 nextPk = 1;

    explicit Raw(const QString& existing = QString())
    {
        const QString path = existing.isEmpty() ? dir.filePath(QStringLiteral("raw.sqlite")) : existing;
        if (existing.isEmpty()) {
            // The store lays the file out, then lets go of it.
            auto coordinator = store::Coordinator::create(layout.model);
            coordinator->addPersistentStore(path);
        }
        sqlite3_open(path.toUtf8().constData(), &db);
        // With WAL and synchronous=NORMAL a commit does not wait for the log to be synced, which
        // weighs most where each text is its own commit.
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
        const Layout& l = layout;
        const int members = l.interlocutors();
        findPerson = prepare(db, "SELECT p.qx_pk FROM " + l.person->tableName() + " p WHERE p." + Layout::column(l.person, "qxNumber")
                                     + " = ?" + Layout::kind(l.person, "p"));
        insertPerson = prepare(db, "INSERT INTO " + l.person->tableName() + " (qx_pk, qx_ent, " + Layout::column(l.person, "qxNumber")
                                       + ") VALUES (?, " + std::to_string(l.person->entityId()) + ", ?)");
        // Picks one ordinary chat of the person: the active one first, then the one whose last
        // message is newest, so an active chat last used at noon wins over an inactive one used at
        // one. The LEFT JOINs keep chats without a last message, whose NULL time sorts last in
        // descending order. An empty conferenceId counts like NULL.
        findChat = prepare(db, "SELECT c.qx_pk FROM " + l.chat->tableName() + " c JOIN " + l.chat->joinTable(members) + " j ON j."
                                   + l.chat->joinSourceColumn(members) + " = c.qx_pk LEFT JOIN " + l.state->tableName()
                                   + " s ON s.qx_pk = c." + Layout::column(l.chat, "activeOrLatest") + " LEFT JOIN "
                                   + l.message->tableName() + " m ON m.qx_pk = c." + Layout::column(l.chat, "lastMessage")
                                   + " WHERE (c." + Layout::column(l.chat, "conferenceId") + " IS NULL OR length(c."
                                   + Layout::column(l.chat, "conferenceId") + ") = 0) AND c."
                                   + Layout::column(l.chat, "activeOrLatest") + " IS NOT NULL AND j."
                                   + l.chat->joinDestinationColumn(members) + " = ? ORDER BY s."
                                   + Layout::column(l.state, "active") + " DESC, m." + Layout::column(l.message, "timestamp")
                                   + " DESC LIMIT 1");
        // Active is written as 0, so a caller that needs an active chat has to set it afterwards.
        insertState = prepare(db, "INSERT INTO " + l.state->tableName() + " (qx_pk, qx_ent, " + Layout::column(l.state, "timestamp")
                                      + ", " + Layout::column(l.state, "active") + ", " + Layout::column(l.state, "chat")
                                      + ") VALUES (?, " + std::to_string(l.state->entityId()) + ", ?, 0, ?)");
        insertChat = prepare(db, "INSERT INTO " + l.chat->tableName() + " (qx_pk, qx_ent, " + Layout::column(l.chat, "exportedToAOL")
                                     + ", " + Layout::column(l.chat, "activeOrLatest") + ") VALUES (?, "
                                     + std::to_string(l.chat->entityId()) + ", 1, ?)");
        insertMember = prepare(db, "INSERT INTO " + l.chat->joinTable(members) + " (" + l.chat->joinSourceColumn(members) + ", "
                                       + l.chat->joinDestinationColumn(members) + ") VALUES (?, ?)");
        // The store's own INSERT takes the key, the entity id and then the table's columns, which
        // is why insertMessageRow binds columns from parameter 3.
        insertMessage = prepare(db, l.message->insertSql());
        updateEnds = prepare(db, "UPDATE " + l.chat->tableName() + " SET " + Layout::column(l.chat, "firstMessage") + " = ?, "
                                     + Layout::column(l.chat, "lastMessage") + " = ? WHERE qx_pk = ?");
    }
    ~Raw()
    {
        for (sqlite3_stmt* s : {findPerson, insertPerson, findChat, insertState, insertChat, insertMember, insertMessage, updateEnds})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    qint64 findOrCreatePerson(qint64 number)
    {
        sqlite3_bind_int64(findPerson, 1, number);
        qint64 pk = sqlite3_step(findPerson) == SQLITE_ROW ? sqlite3_column_int64(findPerson, 0) : 0;
        sqlite3_reset(findPerson);
        if (pk)
            return pk;
        pk = nextPk++;
        sqlite3_bind_int64(insertPerson, 1, pk);
        sqlite3_bind_int64(insertPerson, 2, number);
        step(db, insertPerson);
        return pk;
    }

    qint64 findOrCreateChat(qint64 person)
    {
        sqlite3_bind_int64(findChat, 1, person);
        qint64 pk = sqlite3_step(findChat) == SQLITE_ROW ? sqlite3_column_int64(findChat, 0) : 0;
        sqlite3_reset(findChat);
        if (pk)
            return pk;
        pk = nextPk++;
        // Chat and state name each other, so both keys are drawn before either row is written.
        // From nextPk 11 the chat gets 11, its state 12, and the counter stands at 13; a chat that
        // was found leaves it alone.
        const qint64 statePk = nextPk++;
        sqlite3_bind_int64(insertState, 1, statePk);
        sqlite3_bind_double(insertState, 2, referenceSeconds(kStart));
        sqlite3_bind_int64(insertState, 3, pk);
        step(db, insertState);
        sqlite3_bind_int64(insertChat, 1, pk);
        sqlite3_bind_int64(insertChat, 2, statePk);
        step(db, insertChat);
        sqlite3_bind_int64(insertMember, 1, pk);
        sqlite3_bind_int64(insertMember, 2, person);
        step(db, insertMember);
        return pk;
    }

    // i fixes the content and order the place in the chat: i = 0 gives the id text of 1 and the
    // time kStart. The chat's first and last message are not touched here; the caller updates
    // them.
    qint64 insertMessageRow(qint64 chat, qint64 author, int i, int order)
    {
        const store::Entity* e = layout.message;
        const qint64 pk = nextPk++;
        const QString body = bodyFor(i);
        const QString messageId = qxChatsIdText(std::uint64_t(i) + 1);
        sqlite3_bind_int64(insertMessage, 1, pk);
        sqlite3_bind_int64(insertMessage, 2, e->entityId());
        const auto& columns = e->tableColumns();
        // Walks the columns in the table's order, so no position is written down here. Each must
        // be bound in every call, since a reset keeps old values; columns without a case below, or
        // with neither attribute nor relationship, get NULL.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int at = int(c) + 3;
            const int attribute = e->columnAttribute(int(c));
            const int relationship = e->columnRelationship(int(c));
            const QString key = attribute >= 0 ? e->attributeAt(attribute).name
                                               : (relationship >= 0 ? e->relationshipAt(relationship).name : QString());
            if (key == QLatin1String("body"))
                sqlite3_bind_text16(insertMessage, at, body.utf16(), int(body.size() * 2), SQLITE_TRANSIENT);
            else if (key == QLatin1String("timestamp"))
                sqlite3_bind_double(insertMessage, at, referenceSeconds(kStart.addSecs(i)));
            else if (key == QLatin1String("order"))
                sqlite3_bind_int64(insertMessage, at, order);
            else if (key == QLatin1String("read") || key == QLatin1String("acked") || key == QLatin1String("waiting"))
                sqlite3_bind_int64(insertMessage, at, 0);
            else if (key == QLatin1String("messageId"))
                sqlite3_bind_text16(insertMessage, at, messageId.utf16(), int(messageId.size() * 2), SQLITE_TRANSIENT);
            else if (key == QLatin1String("chat"))
                sqlite3_bind_int64(insertMessage, at, chat);
            else if (key == QLatin1String("interlocutor"))
                sqlite3_bind_int64(insertMessage, at, author);
            else
                sqlite3_bind_null(insertMessage, at);
        }
        step(db, insertMessage);
        return pk;
    }

    // Fills the file with 1,000 chats of 100 messages, one transaction per chat; the own person is
    // written before the first of them. i runs on over all chats, so chat 2, message 5 has i =
    // 205, while order starts again at 0.
    void append()
    {
        const qint64 own = findOrCreatePerson(kOwn);
        int i = 0;
        for (int c = 0; c < kChats; ++c) {
            exec(db, "BEGIN IMMEDIATE");
            const qint64 partner = findOrCreatePerson(kFirstPartner + c);
            const qint64 chat = findOrCreateChat(partner);
            qint64 first = 0;
            qint64 last = 0;
            for (int k = 0; k < kMessagesPerChat; ++k, ++i) {
                last = insertMessageRow(chat, k % 2 ? own : partner, i, k);
                if (k == 0)
                    first = last;
            }
            sqlite3_bind_int64(updateEnds, 1, first);
            sqlite3_bind_int64(updateEnds, 2, last);
            sqlite3_bind_int64(updateEnds, 3, chat);
            step(db, updateEnds);
            exec(db, "COMMIT");
        }
    }
};

inline double seconds(const std::function<void()>& work)
{
    return bench::secondsOf(work);
}

// Store time over raw time, the median of the rounds' ratios, each round timing both sides one
// right after the other; `prepare` runs before each timed run of either side, untimed.
inline double alternatingRatio(int rounds, const std::function<void()>& prepareStore, const std::function<void()>& ours,
                        const std::function<void()>& prepareRaw, const std::function<void()>& raw)
{
    // The preparation runs inside each callback but outside seconds(), so only the time of the
    // work itself is returned and enters the ratio.
    return bench::medianRatio(
        rounds,
        [&] {
            prepareStore();
            return seconds(ours);
        },
        [&] {
            prepareRaw();
            return seconds(raw);
        });
}

// Before the application object: offscreen, and without the keychain (nothing here is secret).
inline void prepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// After it: the root store's keychain item and the chat store's records in every profile.
inline void prepareStores(const QString& keychainService)
{
    // Both settings are process-wide, so they must stand before the first Profile opens its
    // stores.
    QXRootDataManager::setKeychainService(keychainService);
    QXModuleDataModelRegistry::setModules({QXChatsDataModel::moduleDataModelEntry()});
}

} // namespace bench_chats
