#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

namespace peer {

class DemoState;

// The demo's notifications that ask the user something (a gift, a shared folder, an invitation)
// come at each sign-in until the user answers one of them, and never again on that data root:
// the client's report that it read or dismissed the notification answers it.
class DemoAnswers {
public:
    explicit DemoAnswers(DemoState& state);

    // An id for a notification of the demo's, unlike any of an earlier run: a client keeps the
    // notifications it was sent, and one of the same id would be taken for one it holds. A
    // notification that asks `question` names it in its id, so that the answer is known by the
    // id alone, even when it comes to a later run than the one that asked (the client ran on
    // across the demo's restart).
    QString newId(const QString& question = QString());

    bool wasAnswered(const QString& question) const { return answered_.contains(question); }
    // The notification that asks `question`: made by `make` under a new id at the first asking,
    // and the same item, id and all, at every asking after it in this run. A notification sent
    // again is the one the client holds, which it lists once by its id; what `make` sets up
    // (an invitation, a share) is set up once.
    QJsonObject itemAsking(const QString& question, const std::function<QJsonObject(const QString& id)>& make);
    // The client's report of the notification `id`'s new state.
    void noteState(const QString& id, const QString& state);

private:
    DemoState& state_;
    QString run_;
    int issued_ = 0;
    QHash<QString, QJsonObject> asked_; // question -> its item
    QSet<QString> answered_;
};

} // namespace peer
