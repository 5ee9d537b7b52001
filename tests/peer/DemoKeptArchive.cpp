/*
 * Keeps the changes made to the demo's archive in a log and makes them again at the next start.
 * takeKeptArchive replays the log into the history and the archive, then hooks the archive's
 * deletion callbacks; from there new texts come in through addText and addConferenceText, and
 * deletions through the callbacks. changes_ holds the log's entries in order, which lets a
 * deletion drop the texts it covers and write the log anew. Replay and live use alike record the
 * highest ids and public link seen.
 */
#include "tests/peer/DemoKeptArchive.h"

#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoEdiscTraces.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace peer {

namespace {

const QString kArchiveLog = QStringLiteral("archive");
// Where runs before the log kept the changes: a section of the record, taken into the log.
const QString kArchiveChanges = QStringLiteral("archiveChanges");
// These strings are written into the log itself: after renaming one, replay would no longer
// recognise the entries kept under the old name.
const QString kKind = QStringLiteral("kind");
const QString kText = QStringLiteral("text");
const QString kConferenceText = QStringLiteral("conferenceText");
// A conference's membership notice: no text of the archive, only its message id.
const QString kConferenceNotice = QStringLiteral("conferenceNotice");
const QString kInterlocutorDeleted = QStringLiteral("interlocutorDeleted");
const QString kConversationDeleted = QStringLiteral("conversationDeleted");

bool isDeletion(const QJsonObject& change)
{
    const QString kind = change.value(kKind).toString();
    return kind == kInterlocutorDeleted || kind == kConversationDeleted;
}

// Whether the deletion takes the change out of the archive.
bool deletes(const QJsonObject& deletion, const QJsonObject& change)
{
    const QString kind = change.value(kKind).toString();
    if (deletion.value(kKind).toString() == kConversationDeleted)
        return (kind == kText || kind == kConferenceText)
               && change.value(QStringLiteral("conversation")) == deletion.value(QStringLiteral("conversation"));
    const QJsonValue id = deletion.value(QStringLiteral("id"));
    // The contact is kept as a number while the deletion names its interlocutor as text, so
    // contact 1234 is compared as "1234".
    if (kind == kText)
        return QJsonValue(QString::number(change.value(QStringLiteral("contact")).toInteger())) == id;
    // A membership notice matches neither branch, so no deletion drops it and its message id is
    // still counted at the next replay.
    return kind == kConferenceText && change.value(QStringLiteral("conference")) == id;
}
const QString kLinks = QStringLiteral("links");

} // namespace

DemoKeptArchive::DemoKeptArchive(DemoState& state, ArchiveService& archive, DemoHistory& history, const QString& publicLinkBase)
    : state_(state), archive_(archive), history_(history), publicLinkBase_(publicLinkBase)
{
}

// Meant to run once, before new changes are added: the order of the entries is what makes the
// replay right, as a deletion must come after the texts it removes and before those written later.
void DemoKeptArchive::takeKeptArchive()
{
    int unreadable = 0;
    QList<QJsonObject> kept;
    const QJsonValue earlier = state_.section(kArchiveChanges);
    for (const QJsonValue& change : earlier.toArray()) {
        if (change.isObject())
            kept.append(change.toObject());
        else
            ++unreadable;
    }
    int unreadableLines = 0;
    QList<QByteArray> linesSetAside;
    // The log's entries follow those of the older section, so that a deletion in the log also acts
    // on texts from the section.
    kept += state_.logEntries(kArchiveLog, &unreadableLines, &linesSetAside);
    bool rewrite = !earlier.isUndefined() || unreadableLines > 0;
    for (const QJsonObject& change : kept) {
        // One change that cannot be read is left undone; it stays in the log, for none of the
        // others depends on it.
        if (!replay(change))
            ++unreadable;
        // The deletion is compacted before it is appended, and compact stands first in the
        // condition so that it runs even when a rewrite is already due.
        if (isDeletion(change))
            rewrite = compact(change) || rewrite;
        changes_.append(change);
    }
    if (unreadable + unreadableLines > 0)
        std::fprintf(stderr, "qx-demo-server: %d kept changes of the archive cannot be read and are left undone%s\n",
                     unreadable + unreadableLines,
                     unreadableLines > 0 ? "; the lines that cannot be read are kept in demo-state.archive.log.bad" : "");
    if (rewrite) {
        // A line that cannot be read leaves the log only once it is kept beside it.
        state_.rewriteLog(kArchiveLog, changes_, linesSetAside);
        // Removed last, after its changes have been handed to the log; left in place, the section
        // would be replayed in front of the log at each start.
        state_.removeSection(kArchiveChanges);
    }
    // Hooked up only after the replay, so that deletions replayed above are not kept a second
    // time. Both callbacks hold this object's address, so it must be alive whenever the archive
    // calls them.
    archive_.onInterlocutorDeleted = [this](const QString& id, int type) {
        keep({{kKind, kInterlocutorDeleted}, {QStringLiteral("id"), id}, {QStringLiteral("type"), type}});
    };
    archive_.onConversationDeleted = [this](quint64 conversation) {
        keep({{kKind, kConversationDeleted}, {QStringLiteral("conversation"), keptIdText(conversation)}});
    };
}

bool DemoKeptArchive::addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time,
                              quint64 messageId, quint64 conversation, const QStringList& links)
{
    QJsonObject change{{kKind, kText},
                       {QStringLiteral("contact"), contact},
                       {QStringLiteral("sender"), senderId},
                       {QStringLiteral("content"), text},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("id"), keptIdText(messageId)},
                       {QStringLiteral("conversation"), keptIdText(conversation)}};
    if (!links.isEmpty())
        change.insert(kLinks, QJsonArray::fromStringList(links));
    // The log comes first: when it cannot take the text, the history and the highest ids stay as
    // they were and the caller gets false, so the history never shows a text that the log refused.
    if (!keepNow(change))
        return false;
    history_.addText(contact, senderId, text, time, messageId, conversation, links);
    highestTextId_ = std::max<std::uint64_t>(highestTextId_, messageId);
    see(text, links);
    return true;
}

bool DemoKeptArchive::addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                                        const QString& text, qint64 time, quint64 messageId, quint64 conversation)
{
    if (!keepNow({{kKind, kConferenceText},
                  {QStringLiteral("conference"), conferenceId},
                  {QStringLiteral("participants"), participants},
                  {QStringLiteral("sender"), senderId},
                  {QStringLiteral("content"), text},
                  {QStringLiteral("time"), time},
                  {QStringLiteral("id"), keptIdText(messageId)},
                  {QStringLiteral("conversation"), keptIdText(conversation)}}))
        return false;
    history_.addConferenceText(conferenceId, participants, senderId, text, time, messageId, conversation);
    highestConferenceTextId_ = std::max<std::uint64_t>(highestConferenceTextId_, messageId);
    seeConference(conferenceId, conversation);
    see(text, {});
    return true;
}

void DemoKeptArchive::addConferenceNotice(quint64 messageId)
{
    // The id is counted even though no text reaches the history; unlike a text, the notice goes
    // through keep, which reports no failure.
    highestConferenceTextId_ = std::max<std::uint64_t>(highestConferenceTextId_, messageId);
    keep({{kKind, kConferenceNotice}, {QStringLiteral("id"), keptIdText(messageId)}});
}

// Makes one kept change again without logging it. The fields a kind needs are checked before
// anything is touched, so a false result means the change had no effect at all.
bool DemoKeptArchive::replay(const QJsonObject& change)
{
    const QString kind = change.value(kKind).toString();
    if (kind == kConferenceNotice) {
        const auto id = keptId(change.value(QStringLiteral("id")));
        if (id)
            highestConferenceTextId_ = std::max(highestConferenceTextId_, *id);
        return id.has_value();
    }
    if (kind == kText) {
        const auto id = keptId(change.value(QStringLiteral("id")));
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        const auto contact = keptNumber<std::int32_t>(change.value(QStringLiteral("contact")));
        const auto time = keptTime(change.value(QStringLiteral("time")));
        const QJsonValue links = change.value(kLinks);
        // Links are optional, since addText leaves the field out when there are none; a field that
        // is present but no array spoils the whole entry, while a single element that is no string
        // is merely skipped below.
        if (!id || !conversation || !contact || !time || !(links.isUndefined() || links.isArray()))
            return false;
        QStringList addresses;
        for (const QJsonValue& link : links.toArray())
            if (link.isString())
                addresses << link.toString();
        history_.addText(*contact, change.value(QStringLiteral("sender")).toString(),
                         change.value(QStringLiteral("content")).toString(), *time, *id, *conversation, addresses);
        highestTextId_ = std::max(highestTextId_, *id);
        see(change.value(QStringLiteral("content")).toString(), addresses);
        return true;
    }
    if (kind == kConferenceText) {
        const auto id = keptId(change.value(QStringLiteral("id")));
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        const QString conference = change.value(QStringLiteral("conference")).toString();
        const auto time = keptTime(change.value(QStringLiteral("time")));
        if (!id || !conversation || conference.isEmpty() || !time)
            return false;
        history_.addConferenceText(conference, change.value(QStringLiteral("participants")).toString(),
                                   change.value(QStringLiteral("sender")).toString(), change.value(QStringLiteral("content")).toString(),
                                   *time, *id, *conversation);
        highestConferenceTextId_ = std::max(highestConferenceTextId_, *id);
        seeConference(conference, *conversation);
        see(change.value(QStringLiteral("content")).toString(), {});
        return true;
    }
    if (kind == kInterlocutorDeleted) {
        const QString id = change.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            return false;
        archive_.removeInterlocutor(id, change.value(QStringLiteral("type")).toInt());
        return true;
    }
    if (kind == kConversationDeleted) {
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        if (!conversation)
            return false;
        archive_.removeConversation(*conversation);
        return true;
    }
    // An unknown kind is reported as unreadable, yet takeKeptArchive still carries the entry over
    // into changes_.
    return false;
}

void DemoKeptArchive::see(const QString& text, const QStringList& links)
{
    highestPublicLink_ = std::max(highestPublicLink_, highestPublicLinkIn(text, publicLinkBase_));
    for (const QString& link : links)
        highestPublicLink_ = std::max(highestPublicLink_, highestPublicLinkIn(link, publicLinkBase_));
}

void DemoKeptArchive::seeConference(const QString& conferenceId, std::uint64_t conversation)
{
    // Conference ids are kept as the archive names them, in hexadecimal.
    bool ok = false;
    // For example "5eed" is read as 24301. An id that is not hexadecimal leaves the highest
    // conference id alone, but its conversation is still counted below.
    const std::uint64_t id = conferenceId.toULongLong(&ok, 16);
    if (ok)
        highestConferenceId_ = std::max(highestConferenceId_, id);
    highestConferenceConversationId_ = std::max(highestConferenceConversationId_, conversation);
}

// For changes whose caller must know whether they were logged: changes_ grows only after the log
// has accepted the entry, so the two stay in step when it fails.
bool DemoKeptArchive::keepNow(const QJsonObject& change)
{
    if (!state_.appendToLogNow(kArchiveLog, change))
        return false;
    changes_.append(change);
    return true;
}

// For changes that have already happened and cannot be refused. A notice is simply appended; a
// deletion may take out entries from the middle of the log, so the whole log is written again from
// changes_.
void DemoKeptArchive::keep(const QJsonObject& change)
{
    if (!isDeletion(change)) {
        changes_.append(change);
        state_.appendToLog(kArchiveLog, change);
        return;
    }
    compact(change);
    changes_.append(change);
    state_.rewriteLog(kArchiveLog, changes_);
}

// Drops the texts a deletion covers, and an earlier identical deletion, from changes_, and tells
// whether anything went. Call it before appending the deletion, which would otherwise match itself
// and be lost. With a text to 7, a text to 8 and then the deletion of 7, the text to 8 and the
// deletion remain. The deletion has to stay, as the history can also hold conversations that were
// never logged here.
bool DemoKeptArchive::compact(const QJsonObject& deletion)
{
    return changes_.removeIf([&](const QJsonObject& change) { return change == deletion || deletes(deletion, change); }) > 0;
}

} // namespace peer
