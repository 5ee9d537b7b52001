/*
 * Turns the life manager's callbacks into lines of text, so that a test can compare what was told,
 * and in which order, with a plain string list. Each override formats its arguments, with two
 * static helpers flattening event lists and JSON answers, and hands the line to one private method
 * that appends it to the shared list. The latest single event is also kept as an object, for
 * checks the text cannot carry.
 */
#pragma once

#include "modules/life/QXLifeManagerDelegate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace life_test {

// Writes down what the life manager tells, one line each.
class RecordingLifeDelegate : public QXLifeManagerDelegate {
public:
    explicit RecordingLifeDelegate(QString name = QString()) : name_(std::move(name)) {}
    void managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& id) override { note(QStringLiteral("comments ") + id); }
    void managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& id) override { note(QStringLiteral("likes ") + id); }
    void managerDidReceivePostEventResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                      const QString&) override
    {
        // The identifier stays out of this line, so "posted event none" is the whole text when no
        // answer came.
        note(QStringLiteral("posted event ") + describe(response));
    }
    void managerDidReceivePostCommentResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                        const QString& id) override
    {
        // Both values go through one arg call, so a %2 inside the identifier is not replaced in
        // its turn.
        note(QStringLiteral("posted comment %1 %2").arg(id, describe(response)));
    }
    void managerDidReceivePostLikeResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                     const QString& id) override
    {
        note(QStringLiteral("posted like %1 %2").arg(id, describe(response)));
    }
    void managerDidReceiveEventForEventId(QXLifeManager&, const QXLifeEventPtr& event, const QString& id) override
    {
        lastEvent = event;
        note(QStringLiteral("event ") + id);
    }
    void managerDidReceiveEventsFromUIN(QXLifeManager&, const QList<QXLifeEventPtr>& events, const QString& lastId) override
    {
        note(QStringLiteral("older %1 [%2]").arg(lastId, ids(events)));
    }
    void managerDidReceiveEvents(QXLifeManager&, const QList<QXLifeEventPtr>& events) override
    {
        note(QStringLiteral("events [%1]").arg(ids(events)));
    }

    static QString ids(const QList<QXLifeEventPtr>& events)
    {
        QStringList out;
        // An event without an identifier still takes a place: 7 and none give "7,-". The list must
        // hold no null pointer.
        for (const auto& event : events)
            out << event->event_id().value_or(QStringLiteral("-"));
        return out.join(u',');
    }
    static QString describe(const std::optional<QJsonObject>& response)
    {
        // No answer and an empty object stay apart: "none" against "{}".
        if (!response)
            return QStringLiteral("none");
        return QString::fromUtf8(QJsonDocument(*response).toJson(QJsonDocument::Compact));
    }

    QStringList heard;
    QXLifeEventPtr lastEvent;

private:
    // With the name "a" the line "likes 5" is kept as "a likes 5".
    void note(const QString& line) { heard << (name_.isEmpty() ? line : name_ + QLatin1Char(' ') + line); }
    QString name_;
};

} // namespace life_test
