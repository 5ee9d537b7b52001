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

    // An id for a notification of the demo's that asks nothing, unlike any of an earlier run: a
    // client keeps the notifications it was sent, and one of the same id would be taken for one
    // it holds.
    QString newId();

    bool wasAnswered(const QString& question) const { return answered_.contains(question); }
    // The notification that asks `question`: made by `make` at the first asking of a run, and
    // the same item at every asking after it. Its id names the question and is the same in every
    // run: a notification sent again is the one the client holds, which it lists once by its id,
    // even when the client ran on across a restart of the demo; and an answer to it is known by
    // the id alone, whichever run it comes to. What `make` sets up (an invitation, a share) is
    // set up once a run.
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
