#pragma once

#include <QJsonValue>

// An action the server offers on a life event.
class QXLifeAction {
public:
    enum Id : qint32 { kUnknown = 0, kLink = 1, kAddComment = 2, kLike = 3, kCustom = 4 };

    QXLifeAction() = default;
    explicit QXLifeAction(const QJsonValue& json);
    static QXLifeAction lifeActionWithJSON(const QJsonValue& json) { return QXLifeAction(json); }
    // "link" 1, "add_comment" 2, "like" 3, "custom" 4, anything else 0.
    static qint32 actionIdFromString(const QJsonValue& value);

    qint32 action_id() const { return action_id_; }
    void setAction_id(qint32 value) { action_id_ = value; }

private:
    qint32 action_id_ = kUnknown;
};
