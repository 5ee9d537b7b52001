// The fan-out of one event source's events to many observers.
#include "Framework/QXFramework/QXMulticastDelegate/QXMulticastDelegate.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace multicast_test {

struct Source {
    int id = 0;
};

// A small delegate protocol of optional operations.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void sourceDidChange(Source&, const QString& /*what*/, int /*count*/) {}
    virtual void sourceDidEnd(Source&) {}
};

// Writes "name:event" into a shared journal and may run an action while it handles an event.
class Recorder : public Listener {
public:
    Recorder(QString name, QStringList& journal, int* destroyed = nullptr)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed)
    {
    }
    ~Recorder() override
    {
        if (destroyed_)
            ++*destroyed_;
    }
    void sourceDidChange(Source& source, const QString& what, int count) override
    {
        journal_ << QStringLiteral("%1:%2 %3 %4").arg(name_, what).arg(count).arg(source.id);
        if (onChange)
            std::exchange(onChange, nullptr)();
    }

    std::function<void()> onChange; // runs once, during the next event

private:
    QString name_;
    QStringList& journal_;
    int* destroyed_;
};

// Hears only the end of the source.
class EndOnly : public Listener {
public:
    explicit EndOnly(int& ends) : ends_(ends) {}
    void sourceDidEnd(Source&) override { ++ends_; }

private:
    int& ends_;
};

class MulticastDelegate : public ::testing::Test {
public:
    std::shared_ptr<Recorder> make(const QString& name, int* destroyed = nullptr)
    {
        return std::make_shared<Recorder>(name, journal, destroyed);
    }
    void change(const QString& what, int count = 0) { multicast.invoke(&Listener::sourceDidChange, source, what, count); }

    QStringList journal;
    Source source{7};
    QXMulticastDelegate<Listener> multicast;
};

TEST_F(MulticastDelegate, DeliversInOrderOfAdditionOnceEach)
{
    change(QStringLiteral("nobody"));
    EXPECT_EQ(multicast.count(), 0u);

    auto a = make("a"), b = make("b"), c = make("c");
    multicast.addDelegate(a);
    multicast.addDelegate(b);
    multicast.addDelegate(c);
    multicast.addDelegate(a); // already there: keeps its first place
    multicast.addDelegate(nullptr);
    EXPECT_EQ(multicast.count(), 3u);

    change(QStringLiteral("x"), 2);
    EXPECT_EQ(journal, QStringList({"a:x 2 7", "b:x 2 7", "c:x 2 7"}));

    // The source reaches the observers as itself, not a copy.
    int ends = 0;
    auto endOnly = std::make_shared<EndOnly>(ends);
    multicast.addDelegate(endOnly);
    multicast.invoke(&Listener::sourceDidEnd, source);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(journal.size(), 3); // the recorders don't hear the end
}

TEST_F(MulticastDelegate, RemovingAndRemovingAll)
{
    auto a = make("a"), b = make("b"), stranger = make("s");
    multicast.addDelegate(a);
    multicast.addDelegate(b);

    multicast.removeDelegate(stranger.get());
    multicast.removeDelegate(static_cast<const Listener*>(nullptr));
    EXPECT_EQ(multicast.count(), 2u);

    multicast.removeDelegate(a);
    change(QStringLiteral("x"));
    EXPECT_EQ(journal, QStringList({"b:x 0 7"}));

    multicast.addDelegate(a); // back, now after b
    change(QStringLiteral("y"));
    EXPECT_EQ(journal.mid(1), QStringList({"b:y 0 7", "a:y 0 7"}));

    multicast.removeAllDelegates();
    EXPECT_EQ(multicast.count(), 0u);
    change(QStringLiteral("z"));
    EXPECT_EQ(journal.size(), 3);
}

TEST_F(MulticastDelegate, KeepsNoObserverAlive)
{
    int destroyed = 0;
    auto a = make("a", &destroyed);
    auto b = make("b");
    multicast.addDelegate(a);
    multicast.addDelegate(b);
    a.reset(); // gone without removing itself
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(multicast.count(), 1u);
    change(QStringLiteral("x"));
    EXPECT_EQ(journal, QStringList({"b:x 0 7"}));

    // A new observer is added even where an old one's entry lingered.
    auto c = make("c");
    multicast.addDelegate(c);
    EXPECT_EQ(multicast.count(), 2u);
}

// Changes made while an event is delivered count from the next event on.
TEST_F(MulticastDelegate, ChangesDuringADelivery)
{
    struct Case {
        const char* name;
        // Given the three observers a, b, c (in that order), what a does while it handles "1".
        std::function<void(MulticastDelegate&, std::shared_ptr<Recorder>*)> duringA;
        QStringList expected;
    };
    const Case cases[] = {
        {"a adds d",
         [](MulticastDelegate& t, std::shared_ptr<Recorder>* o) {
             o[3] = t.make("d");
             t.multicast.addDelegate(o[3]);
         },
         {"a:1 0 7", "b:1 0 7", "c:1 0 7", "a:2 0 7", "b:2 0 7", "c:2 0 7", "d:2 0 7"}},
        {"a removes c, which still hears this event",
         [](MulticastDelegate& t, std::shared_ptr<Recorder>* o) { t.multicast.removeDelegate(o[2].get()); },
         {"a:1 0 7", "b:1 0 7", "c:1 0 7", "a:2 0 7", "b:2 0 7"}},
        {"a removes itself",
         [](MulticastDelegate& t, std::shared_ptr<Recorder>* o) { t.multicast.removeDelegate(o[0].get()); },
         {"a:1 0 7", "b:1 0 7", "c:1 0 7", "b:2 0 7", "c:2 0 7"}},
        {"a removes everyone",
         [](MulticastDelegate& t, std::shared_ptr<Recorder>*) { t.multicast.removeAllDelegates(); },
         {"a:1 0 7", "b:1 0 7", "c:1 0 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        multicast.removeAllDelegates();
        std::shared_ptr<Recorder> observers[4] = {make("a"), make("b"), make("c"), nullptr};
        for (int i = 0; i < 3; ++i)
            multicast.addDelegate(observers[i]);
        observers[0]->onChange = [this, &c, &observers] { c.duringA(*this, observers); };
        change(QStringLiteral("1"));
        change(QStringLiteral("2"));
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(MulticastDelegate, AnObserverDroppedDuringADeliveryLivesUntilItEnds)
{
    int destroyed = 0;
    auto a = make("a");
    auto b = make("b", &destroyed);
    multicast.addDelegate(a);
    multicast.addDelegate(b);
    // a removes b and lets go of the last reference to it, as b's owner would.
    a->onChange = [&] {
        multicast.removeDelegate(b.get());
        b.reset();
        EXPECT_EQ(destroyed, 0);
    };
    change(QStringLiteral("x"));
    EXPECT_EQ(journal, QStringList({"a:x 0 7", "b:x 0 7"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(multicast.count(), 1u);
}

TEST_F(MulticastDelegate, AProxyStandsForItsObserverWithoutKeepingItAlive)
{
    int destroyed = 0;
    auto a = make("a", &destroyed);
    const Listener* address = a.get();
    QXMulticastDelegateProxy<Listener> entry(a);
    EXPECT_EQ(entry.proxyObject(), a);
    EXPECT_TRUE(entry.standsFor(address));
    EXPECT_FALSE(entry.standsFor(nullptr));
    EXPECT_TRUE(entry.invoke(&Listener::sourceDidChange, source, QStringLiteral("x"), 1));
    EXPECT_EQ(journal, QStringList({"a:x 1 7"}));

    a.reset();
    EXPECT_EQ(destroyed, 1) << "the entry did not keep the observer";
    EXPECT_TRUE(entry.isGone());
    EXPECT_FALSE(entry.proxyObject());
    EXPECT_FALSE(entry.standsFor(address)) << "a gone observer's address may belong to a new object";
    EXPECT_FALSE(entry.invoke(&Listener::sourceDidChange, source, QStringLiteral("y"), 2));
    EXPECT_EQ(journal.size(), 1);

    auto b = make("b");
    entry.setProxyObject(b);
    EXPECT_TRUE(entry.standsFor(b.get()));
    EXPECT_TRUE(entry.invoke(&Listener::sourceDidEnd, source));
}

} // namespace multicast_test
