#pragma once

#include "platform/foundation/Clock.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace peer {

class DemoAnswers;
class EdiscService;
class IMServer;
class LifeService;

// Server notifications the demo account finds in its recent list: a minute after each sign-in
// the IM server pushes a like on the account's own life post (the post and the like are in
// the feed from the start), a message of the demo web application "gra", a shared folder offered by a demo
// contact (the share is registered with the e-disc service, so it can be accepted) and a gift.
// Each comes again, the same notification under the same id, at the next sign-in until the
// user answers it (DemoAnswers). The game and contact invitations come from DemoInvitations at
// the same moment. Timers run on fnd::Clock.
class DemoNotifications {
public:
    struct People {
        std::int32_t own;
        QString ownName;
        int ownGender; // as DemoLife::Person::gender
        std::int32_t friendNumber;
        QString friendName;
    };
    static constexpr double kDelaySeconds = 60.0;
    static inline const QString kOwnPostId = QStringLiteral("demo-own-post");
    // When the account wrote it, in seconds since 1970 (the feed's newest day).
    static constexpr qint64 kOwnPostTime = 1765700000;
    static inline const QString kWebApp = QStringLiteral("gra");

    DemoNotifications(IMServer& im, LifeService& life, EdiscService& edisc, DemoAnswers& answers, People people);
    ~DemoNotifications();
    DemoNotifications(const DemoNotifications&) = delete;
    DemoNotifications& operator=(const DemoNotifications&) = delete;

    // Pushes the unanswered notifications to the account's open sessions now, each as it was
    // first sent.
    void notifyTheAccount();

private:

    IMServer& im_;
    LifeService& life_;
    EdiscService& edisc_;
    DemoAnswers& answers_;
    People people_;
    fnd::Clock::TaskId task_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
