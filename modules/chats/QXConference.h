#pragma once

#include <QString>
#include <QVariantMap>

// A conference the profile takes part in, as the messages controller keeps it by id: its id as
// unsigned decimal text and its users (number text -> privileges). The conference events fill
// and change it; closing a chat page reads how many users are left.
class QXConference {
public:
    explicit QXConference(QString conferenceId) : conferenceId_(std::move(conferenceId)) {}

    const QString& conferenceId() const { return conferenceId_; }
    const QVariantMap& users() const { return users_; }
    void setUsers(const QVariantMap& users) { users_ = users; }
    qsizetype usersCount() const { return users_.size(); }

private:
    QString conferenceId_;
    QVariantMap users_;
};
