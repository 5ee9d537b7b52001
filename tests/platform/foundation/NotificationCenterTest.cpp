/*
 * Checks which observers a post reaches and when they stop being reached. Matching goes by name
 * and sender, within one centre only. The later tests change the list of observers while a post is
 * being delivered, by adding, removing, posting again or letting an owner go, and fix what the
 * running post and the next one deliver. Observers end by token, with their owner, or with a
 * registration object that leaves its scope.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(NotificationCenter, MatchesByNameAndSender)
{
    fnd::NotificationCenter center;
    // Only the addresses of these two matter; they stand for senders and their values are not
    // read.
    int senderA = 0;
    int senderB = 0;
    struct Case {
        const char* name;
        QString observedName;
        const void* observedObject;
        int expected; // of the four posts below
    };
    // A null name or a null sender matches anything. The third row, for example, gets N and M from
    // senderA, but neither N from senderB nor M without a sender, which makes 2.
    const Case cases[] = {
        {"name and sender", QStringLiteral("N"), &senderA, 1},
        {"name, any sender", QStringLiteral("N"), nullptr, 2},
        {"any name, one sender", QString(), &senderA, 2},
        {"everything", QString(), nullptr, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Lives for one round of the loop, so the observer is gone before the counter it refers to
        // and before the next case.
        fnd::ObserverRegistration registration(
            center, center.addObserver(c.observedName, c.observedObject, [&](const fnd::Notification&) { ++calls; }));
        center.post(QStringLiteral("N"), &senderA);
        center.post(QStringLiteral("N"), &senderB);
        center.post(QStringLiteral("M"), &senderA);
        center.post(QStringLiteral("M"), nullptr);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST(NotificationCenter, CarriesUserInfoAndKeepsCentresApart)
{
    fnd::NotificationCenter own;
    QVariantMap seen;
    int defaultCalls = 0;
    fnd::ObserverRegistration a(own, own.addObserver(QStringLiteral("N"), nullptr,
                                                     [&](const fnd::Notification& n) { seen = n.userInfo; }));
    auto& shared = fnd::NotificationCenter::defaultCenter();
    // The default centre outlives the test, so the registration has to take this observer out
    // before its counter goes.
    fnd::ObserverRegistration b(shared, shared.addObserver(QStringLiteral("N"), nullptr,
                                                           [&](const fnd::Notification&) { ++defaultCalls; }));
    own.post(QStringLiteral("N"), nullptr, {{QStringLiteral("key"), 7}});
    EXPECT_EQ(seen.value(QStringLiteral("key")), QVariant(7));
    EXPECT_EQ(defaultCalls, 0);
}

TEST(NotificationCenter, AddingAndRemovingDuringAPostIsSafe)
{
    fnd::NotificationCenter center;
    std::vector<QString> calls;
    // Declared ahead of the observers, because the callbacks refer to the tokens, which get their
    // values only when addObserver returns.
    fnd::NotificationCenter::Token second = 0;
    fnd::NotificationCenter::Token self = 0;
    center.addObserver(QStringLiteral("N"), nullptr, [&](const fnd::Notification&) {
        calls.push_back(QStringLiteral("first"));
        // The second observer is removed before its turn, so the running post must no longer reach
        // it.
        center.removeObserver(second);
        center.addObserver(QStringLiteral("N"), nullptr,
                           [&](const fnd::Notification&) { calls.push_back(QStringLiteral("added")); });
    });
    second = center.addObserver(QStringLiteral("N"), nullptr,
                                [&](const fnd::Notification&) { calls.push_back(QStringLiteral("second")); });
    self = center.addObserver(QStringLiteral("N"), nullptr, [&](const fnd::Notification&) {
        calls.push_back(QStringLiteral("self"));
        // An observer may remove itself while its own callback is still running.
        center.removeObserver(self);
    });
    // A post from inside a post is delivered in full before the outer one goes on.
    center.addObserver(QStringLiteral("outer"), nullptr, [&](const fnd::Notification&) {
        calls.push_back(QStringLiteral("outer"));
        center.post(QStringLiteral("inner"));
    });
    center.addObserver(QStringLiteral("inner"), nullptr,
                       [&](const fnd::Notification&) { calls.push_back(QStringLiteral("inner")); });

    center.post(QStringLiteral("N"));
    // The observer added during this post is missing here: a post reaches only those that were
    // there when it began.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("self")}));
    calls.clear();
    center.post(QStringLiteral("N"));
    // The first observer has added one more by now, but "added" appears once: it comes from the
    // previous post, and the newest has to wait for the next.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("added")}));
    calls.clear();
    center.post(QStringLiteral("outer"));
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("outer"), QStringLiteral("inner")}));
}

TEST(NotificationCenter, WeakObserversEndWithTheirOwner)
{
    fnd::NotificationCenter center;
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    center.addObserver(QStringLiteral("N"), nullptr, std::weak_ptr<const void>(owner),
                       [&](const fnd::Notification&) { ++calls; });
    // An owner that lets go during a post is not called afterwards.
    auto shortLived = std::make_shared<int>(0);
    // Captures by reference, so the reset drops the only owner. It was added before the weak
    // observer and therefore runs ahead of it.
    center.addObserver(QStringLiteral("drop"), nullptr, [&](const fnd::Notification&) { shortLived.reset(); });
    int shortCalls = 0;
    center.addObserver(QStringLiteral("drop"), nullptr, std::weak_ptr<const void>(shortLived),
                       [&](const fnd::Notification&) { ++shortCalls; });

    center.post(QStringLiteral("N"));
    owner.reset();
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);
    center.post(QStringLiteral("drop"));
    // The owner was alive when the post began, so its end has to be noticed just before the call,
    // not only at the start.
    EXPECT_EQ(shortCalls, 0);
}

TEST(NotificationCenter, RegistrationRemovesOnDestruction)
{
    fnd::NotificationCenter center;
    int calls = 0;
    {
        fnd::ObserverRegistration registration(
            center, center.addObserver(QStringLiteral("N"), nullptr, [&](const fnd::Notification&) { ++calls; }));
        // Moving passes the registration on without ending it, so the post inside the scope still
        // arrives; the one after the scope does not, and the count stays at 1.
        fnd::ObserverRegistration moved = std::move(registration);
        center.post(QStringLiteral("N"));
    }
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);
}

} // namespace
