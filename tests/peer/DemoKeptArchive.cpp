#include "tests/peer/DemoKeptArchive.h"

#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"

#include <QJsonValue>

#include <cstdio>
#include <optional>

namespace peer {

namespace {

const QString kArchiveChanges = QStringLiteral("archiveChanges");
const QString kKind = QStringLiteral("kind");
const QString kLinks = QStringLiteral("links");

} // namespace

DemoKeptArchive::DemoKeptArchive(DemoState& state, ArchiveService& archive, DemoHistory& history)
    : state_(state), archive_(archive), history_(history)
{
}

void DemoKeptArchive::takeKeptArchive()
{
    const QJsonValue kept = state_.section(kArchiveChanges);
    if (!kept.isUndefined()) {
        bool readable = kept.isArray();
        // What can be read is done; what cannot stays out of the record from now on.
        for (const QJsonValue& change : kept.toArray()) {
            if (replay(change.toObject()))
                changes_.append(change);
            else
                readable = false;
        }
        if (!readable)
            std::fprintf(stderr, "qx-demo-server: some kept changes of the archive cannot be read and are left out\n");
    }
    archive_.onInterlocutorDeleted = [this](const QString& id, int type) {
        keep({{kKind, QStringLiteral("interlocutorDeleted")}, {QStringLiteral("id"), id}, {QStringLiteral("type"), type}});
    };
    archive_.onConversationDeleted = [this](quint64 conversation) {
        keep({{kKind, QStringLiteral("conversationDeleted")}, {QStringLiteral("conversation"), keptIdText(conversation)}});
    };
}

void DemoKeptArchive::addText(std::int32_t contact, const QString& senderId, const QString& text, qint64 time,
                              quint64 messageId, quint64 conversation, const QStringList& links)
{
    history_.addText(contact, senderId, text, time, messageId, conversation, links);
    QJsonObject change{{kKind, QStringLiteral("text")},
                       {QStringLiteral("contact"), contact},
                       {QStringLiteral("sender"), senderId},
                       {QStringLiteral("content"), text},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("id"), keptIdText(messageId)},
                       {QStringLiteral("conversation"), keptIdText(conversation)}};
    if (!links.isEmpty())
        change.insert(kLinks, QJsonArray::fromStringList(links));
    keep(change);
}

void DemoKeptArchive::addConferenceText(const QString& conferenceId, const QString& participants, const QString& senderId,
                                        const QString& text, qint64 time, quint64 messageId, quint64 conversation)
{
    history_.addConferenceText(conferenceId, participants, senderId, text, time, messageId, conversation);
    keep({{kKind, QStringLiteral("conferenceText")},
          {QStringLiteral("conference"), conferenceId},
          {QStringLiteral("participants"), participants},
          {QStringLiteral("sender"), senderId},
          {QStringLiteral("content"), text},
          {QStringLiteral("time"), time},
          {QStringLiteral("id"), keptIdText(messageId)},
          {QStringLiteral("conversation"), keptIdText(conversation)}});
}

bool DemoKeptArchive::replay(const QJsonObject& change)
{
    const QString kind = change.value(kKind).toString();
    if (kind == QStringLiteral("text")) {
        const auto id = keptId(change.value(QStringLiteral("id")));
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        const auto contact = keptNumber<std::int32_t>(change.value(QStringLiteral("contact")));
        const auto time = keptTime(change.value(QStringLiteral("time")));
        const QJsonValue links = change.value(kLinks);
        if (!id || !conversation || !contact || !time || !(links.isUndefined() || links.isArray()))
            return false;
        QStringList addresses;
        for (const QJsonValue& link : links.toArray())
            if (link.isString())
                addresses << link.toString();
        history_.addText(*contact, change.value(QStringLiteral("sender")).toString(),
                         change.value(QStringLiteral("content")).toString(), *time, *id, *conversation, addresses);
        return true;
    }
    if (kind == QStringLiteral("conferenceText")) {
        const auto id = keptId(change.value(QStringLiteral("id")));
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        const QString conference = change.value(QStringLiteral("conference")).toString();
        const auto time = keptTime(change.value(QStringLiteral("time")));
        if (!id || !conversation || conference.isEmpty() || !time)
            return false;
        history_.addConferenceText(conference, change.value(QStringLiteral("participants")).toString(),
                                   change.value(QStringLiteral("sender")).toString(), change.value(QStringLiteral("content")).toString(),
                                   *time, *id, *conversation);
        return true;
    }
    if (kind == QStringLiteral("interlocutorDeleted")) {
        const QString id = change.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            return false;
        archive_.removeInterlocutor(id, change.value(QStringLiteral("type")).toInt());
        return true;
    }
    if (kind == QStringLiteral("conversationDeleted")) {
        const auto conversation = keptId(change.value(QStringLiteral("conversation")));
        if (!conversation)
            return false;
        archive_.removeConversation(*conversation);
        return true;
    }
    return false;
}

void DemoKeptArchive::keep(const QJsonObject& change)
{
    changes_.append(change);
    state_.setSection(kArchiveChanges, changes_);
}

} // namespace peer
