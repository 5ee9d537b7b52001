/*
 * Checks that a forwarder copies a value from an observable source to a key on a target, once when
 * the forward is added and again when the source changes. Contact is the source and announces
 * changes through changeValueForKey; Badge is the target and records the writes it receives. The
 * tests add forwards, change the contact, then look at the badge's writes and the forwarder's
 * count.
 */
#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"

#include <gtest/gtest.h>

namespace kvforwarder_test {

class Contact : public fnd::Observable {
public:
    // Answers the same two keys that the setters announce; other keys go to the base class.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QLatin1String("unread"))
            return unread_;
        if (key == QLatin1String("name"))
            return name_;
        return fnd::Observable::valueForKey(key);
    }
    void setUnread(int value) { changeValueForKey(QStringLiteral("unread"), unread_, value); }
    void setName(const QString& value) { changeValueForKey(QStringLiteral("name"), name_, value); }

private:
    int unread_ = 0;
    QString name_;
};

class Badge : public fnd::KeyValueCoding {
public:
    // Keeps writes in order, repeats included, so its size reveals an extra forward that last()
    // could miss.
    std::vector<std::pair<QString, QVariant>> writes;
    void setValueForKey(const QVariant& value, const QString& key) override { writes.emplace_back(key, value); }
    // Searches from the newest write back: after writes of 3 and then 5 it returns 5. A key never
    // written gives an invalid QVariant.
    QVariant last(const QString& key) const
    {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->first == key)
                return it->second;
        return {};
    }
};

TEST(KVForwarder, ForwardsAtOnceAndOnEveryChange)
{
    auto contact = std::make_shared<Contact>();
    contact->setUnread(3);
    // Declared before the forwarder, so it is destroyed after it; the forwarder is handed a plain
    // pointer to this badge.
    Badge badge;
    QXKVForwarder forwarder;
    forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(contact, QStringLiteral("unread"), &badge,
                                                                     QStringLiteral("badgeValue"));
    EXPECT_EQ(badge.last(QStringLiteral("badgeValue")), QVariant(3)); // before any change
    contact->setUnread(5);
    EXPECT_EQ(badge.last(QStringLiteral("badgeValue")), QVariant(5));
    contact->setName(QStringLiteral("Ala")); // another key: nothing forwarded
    // One write of 3 on adding plus one of 5 on the change.
    EXPECT_EQ(badge.writes.size(), 2u);

    // Missing source: nothing added.
    forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(nullptr, QStringLiteral("unread"), &badge,
                                                                     QStringLiteral("other"));
    // An empty source key path adds nothing, just like the null source above.
    forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(contact, QString(), &badge, QStringLiteral("other"));
    EXPECT_EQ(forwarder.count(), 1u);
}

TEST(KVForwarder, ANewSourceReplacesTheOldAndRemovalEndsTheForward)
{
    auto first = std::make_shared<Contact>();
    auto second = std::make_shared<Contact>();
    Badge badge;
    QXKVForwarder forwarder;
    forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(first, QStringLiteral("unread"), &badge,
                                                                     QStringLiteral("badgeValue"));
    // The target and its key path match the first forward, so this one takes its place and the
    // count stays 1.
    forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(second, QStringLiteral("unread"), &badge,
                                                                     QStringLiteral("badgeValue"));
    EXPECT_EQ(forwarder.count(), 1u);
    // Taken after both adds, because adding a forward writes at once.
    const auto writesBefore = badge.writes.size();
    first->setUnread(9); // the replaced source is no longer heard
    EXPECT_EQ(badge.writes.size(), writesBefore);
    second->setUnread(4);
    EXPECT_EQ(badge.last(QStringLiteral("badgeValue")), QVariant(4));

    forwarder.removeForwardWithForwardTargetKeyPath(&badge, QStringLiteral("badgeValue"));
    EXPECT_EQ(forwarder.count(), 0u);
    second->setUnread(8);
    EXPECT_EQ(badge.last(QStringLiteral("badgeValue")), QVariant(4));
}

TEST(KVForwarder, ForwardsEndWithTheForwarder)
{
    auto contact = std::make_shared<Contact>();
    Badge badge;
    {
        // The inner scope destroys the forwarder while contact and badge live on, so the checks
        // after it show what its destruction does.
        QXKVForwarder forwarder;
        forwarder.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(contact, QStringLiteral("name"), &badge,
                                                                         QStringLiteral("title"));
        contact->setName(QStringLiteral("Ola"));
        EXPECT_EQ(badge.last(QStringLiteral("title")), QVariant(QStringLiteral("Ola")));
    }
    // The observer registration itself must be gone from the source, not just the writes to the
    // badge.
    EXPECT_FALSE(contact->hasObserversForKey(QStringLiteral("name")));
    contact->setName(QStringLiteral("Ela"));
    EXPECT_EQ(badge.last(QStringLiteral("title")), QVariant(QStringLiteral("Ola")));
}

} // namespace kvforwarder_test
