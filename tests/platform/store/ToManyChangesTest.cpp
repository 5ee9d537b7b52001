// Links and unlinks of a many-to-many (chats and their interlocutors) reach the store as their
// net change since the last save, alone and with another context's save merged in between.
#include "StoreTestSupport.h"

#include "platform/foundation/NotificationCenter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace store::tests {

namespace {

// Starts each test with one saved chat that links A and B, while C and D are saved but unlinked.
// The tests change those links through one or two contexts and compare what the context shows with
// what a newly opened store contains.
class StoreToManyChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coordinator = openCoordinator(makeChatModel(), temp.path());
        main = Context::create(coordinator);
        chat = main->insertNewObjectForEntityForName(kChat);
        for (const char* name : {"A", "B", "C", "D"}) {
            auto person = main->insertNewObjectForEntityForName(kInterlocutor);
            // The number is the character code of the name, 65 for A, so members() can turn it
            // back into a letter without a name attribute.
            person->setValueForKey(qlonglong(name[0]), QStringLiteral("qxNumber"));
            people[QString::fromLatin1(name)] = person;
        }
        chat->addObjectForKey(people["A"], QStringLiteral("interlocutors"));
        chat->addObjectForKey(people["B"], QStringLiteral("interlocutors"));
        // This save sets the baseline. Net changes are measured from the last save, and the people
        // need to be in the store before another context can look them up.
        ASSERT_FALSE(main->save());
    }

    // "+C" links C, "-A" unlinks A.
    void apply(const std::shared_ptr<Context>& context, const QStringList& steps)
    {
        // Objects belong to one context, so the chat and the people are looked up by ID in the
        // given one. With main this leads to the chat the fixture holds.
        auto theirChat = context->objectWithID(chat->objectID());
        for (const QString& step : steps) {
            // For "+C" mid(1) gives C. A step must name one of A to D, because the map would
            // create a null entry for another name.
            auto person = context->objectWithID(people[step.mid(1)]->objectID());
            if (step.startsWith(QLatin1Char('+')))
                theirChat->addObjectForKey(person, QStringLiteral("interlocutors"));
            else
                theirChat->removeObjectForKey(person, QStringLiteral("interlocutors"));
        }
    }

    // Reads the links through the chat's own context, so unsaved links and unlinks count too. The
    // result is a set, which leaves the order of the links out of the comparisons.
    static std::set<QString> members(const ObjectPtr& chat)
    {
        std::set<QString> names;
        for (const ObjectID& id : chat->objectIDsForKey(QStringLiteral("interlocutors")))
            names.insert(QString(QChar(int(chat->managedObjectContext()->objectWithID(id)->int64ForKey(QStringLiteral("qxNumber"))))));
        return names;
    }

    // Opens the same file with a new coordinator and context, so the answer comes from what was
    // written and not from objects or rows that main already holds.
    std::set<QString> stored()
    {
        auto fresh = Context::create(openCoordinator(makeChatModel(), temp.path()));
        return members(fresh->objectWithID(chat->objectID()));
    }

    // Declared first and so destroyed last, after the contexts and the coordinator have let go of
    // the file in it.
    TempStore temp;
    std::shared_ptr<Coordinator> coordinator;
    std::shared_ptr<Context> main;
    ObjectPtr chat;
    std::map<QString, ObjectPtr> people;
};

// Steps that cancel out must leave no change behind, however many there are. From A and B, the
// last case links C, unlinks A, links D and unlinks C: the net change is D in and A out, which
// leaves B and D.
TEST_F(StoreToManyChangesTest, OnlyTheNetChangeIsAChangeAndIsWritten)
{
    struct Case {
        QStringList steps;
        bool changed;
        std::set<QString> after;
    };
    const Case cases[] = {
        {{"+C"}, true, {"A", "B", "C"}},
        {{"-A"}, true, {"B"}},
        {{"+C", "-C"}, false, {"A", "B"}},
        {{"-A", "+A"}, false, {"A", "B"}},
        {{"-A", "+A", "-A"}, true, {"B"}},
        {{"+C", "-A", "+D", "-C"}, true, {"B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.join(QLatin1Char(' ')).toStdString());
        // Kept for the way back to the baseline at the end of the case.
        const std::set<QString> before = members(chat);
        apply(main, c.steps);
        EXPECT_EQ(chat->changedValues().contains(QStringLiteral("interlocutors")), c.changed);
        EXPECT_EQ(members(chat), c.after);
        // Also runs when the steps cancelled out, where a save with nothing to write must succeed
        // and leave the stored links alone.
        ASSERT_FALSE(main->save());
        EXPECT_TRUE(chat->changedValues().isEmpty());
        EXPECT_EQ(stored(), c.after);
        // Back to A and B for the next case, through saved changes too.
        for (const QString& name : c.after)
            if (!before.count(name))
                chat->removeObjectForKey(people[name], QStringLiteral("interlocutors"));
        // Together with the loop above this applies the difference in reverse. After a case that
        // ends with B and D, D is unlinked and A is linked again.
        for (const QString& name : before)
            if (!c.after.count(name))
                chat->addObjectForKey(people[name], QStringLiteral("interlocutors"));
        ASSERT_FALSE(main->save());
        // Stops the test on a mismatch, since the later cases assume they start from A and B.
        ASSERT_EQ(stored(), before);
    }
}

// A new object's members are all new: whatever was linked and unlinked before its first save,
// the save writes the members it ends with, from both ends; after it, changes are net changes
// again.
TEST_F(StoreToManyChangesTest, ANewObjectsFirstSaveWritesTheMembersItEndsWith)
{
    struct Case {
        QStringList steps; // on a new chat; "E" is a new person
        std::set<QString> after;
    };
    const Case cases[] = {
        {{}, {}},
        {{"+A", "+C"}, {"A", "C"}},
        {{"+A", "-A"}, {}},
        {{"+A", "+E", "-A", "+B"}, {"B", "E"}},
        {{"+E", "-E", "+E"}, {"E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.join(QLatin1Char(' ')).toStdString());
        auto fresh = main->insertNewObjectForEntityForName(kChat);
        // Inserted for every case, even those without E, and saved with the chat. Earlier
        // newcomers with the same number stay in the store, which is harmless because members are
        // read only through the chat of the case.
        auto newcomer = main->insertNewObjectForEntityForName(kInterlocutor);
        newcomer->setValueForKey(qlonglong('E'), QStringLiteral("qxNumber"));
        for (const QString& step : c.steps) {
            const auto person = step.mid(1) == QLatin1String("E") ? newcomer : people[step.mid(1)];
            if (step.startsWith(QLatin1Char('+')))
                fresh->addObjectForKey(person, QStringLiteral("interlocutors"));
            else
                fresh->removeObjectForKey(person, QStringLiteral("interlocutors"));
        }
        EXPECT_EQ(members(fresh), c.after);
        ASSERT_FALSE(main->save());
        EXPECT_TRUE(fresh->changedValues().isEmpty());
        // A second coordinator on the same file shows what the first save wrote for the new chat.
        auto reopened = Context::create(openCoordinator(makeChatModel(), temp.path()));
        EXPECT_EQ(members(reopened->objectWithID(fresh->objectID())), c.after);
        // Looks at the link from A's end. The chat must be among A's chats exactly when A is in
        // the final set, so the case that links and then unlinks A must leave no trace there.
        const auto person = reopened->objectWithID(people["A"]->objectID());
        EXPECT_EQ(person->containsObjectForKey(reopened->objectWithID(fresh->objectID()), QStringLiteral("chats")),
                  c.after.count("A") == 1);

        // Saved now: a link and an unlink afterwards are written as such.
        fresh->addObjectForKey(people["D"], QStringLiteral("interlocutors"));
        // D is in none of the final sets, so linking it is always a real change. The unlink takes
        // the newcomer if it is a member, otherwise the first name: A and C become C and D, B and
        // E become B and D, and an empty set just gains D.
        if (!c.after.empty())
            fresh->removeObjectForKey(c.after.count("E") ? newcomer : people[*c.after.begin()], QStringLiteral("interlocutors"));
        // Taken before the save, so the reopened store is compared with what the context showed
        // while the changes were pending.
        const std::set<QString> later = members(fresh);
        EXPECT_TRUE(fresh->changedValues().contains(QStringLiteral("interlocutors")));
        ASSERT_FALSE(main->save());
        auto again = Context::create(openCoordinator(makeChatModel(), temp.path()));
        EXPECT_EQ(members(again->objectWithID(fresh->objectID())), later);
    }
}

// Main holds unsaved links while a second context saves its own. The merge must take over the
// saved links, keep main's pending ones on top, and drop a pending change that the other save has
// already made.
TEST_F(StoreToManyChangesTest, UnsavedLinksStayOnTopOfAnotherContextsSave)
{
    struct Case {
        const char* label;
        QStringList ours;
        QStringList theirs;
        std::set<QString> merged;
        bool stillChanged;
    };
    // In the first case the store goes from A, B to A, D, and the pending link to C on top gives
    // A, C, D with C still to be written. When both sides link C, the store already has it after
    // the merge and main has nothing left to save.
    const Case cases[] = {
        {"apart", {"+C"}, {"-B", "+D"}, {"A", "C", "D"}, true},
        {"the same link saved there", {"+C"}, {"+C"}, {"A", "B", "C"}, false},
        {"the same unlink saved there", {"-A"}, {"-A"}, {"B"}, false},
        {"an unlink here, a link there", {"-A"}, {"+C"}, {"B", "C"}, true},
    };
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::set<QString> before = members(chat);
        apply(main, c.ours);
        auto second = coordinator->newManagedObjectContext();
        apply(second, c.theirs);
        // Registered before the second context saves, and only for notifications that context
        // sends. The checks follow the save directly, so the merge has to be finished when save()
        // returns.
        fnd::ObserverRegistration merging(center, center.addObserver(kContextDidSaveNotification, second.get(), [&](const fnd::Notification& n) {
            main->mergeChangesFromContextDidSaveNotification(n);
        }));
        ASSERT_FALSE(second->save());
        coordinator->releaseManagedObjectContext(second);

        // Checked before main saves, so this is the merged view in memory: their saved links with
        // ours still pending.
        EXPECT_EQ(members(chat), c.merged);
        EXPECT_EQ(chat->changedValues().contains(QStringLiteral("interlocutors")), c.stillChanged);
        ASSERT_FALSE(main->save());
        // Main's save must add its own net change without undoing what the second context wrote.
        EXPECT_EQ(stored(), c.merged);

        for (const QString& name : c.merged)
            if (!before.count(name))
                chat->removeObjectForKey(people[name], QStringLiteral("interlocutors"));
        // Undoes the combined effect of both contexts through main alone, so that the next case
        // starts again from the baseline.
        for (const QString& name : before)
            if (!c.merged.count(name))
                chat->addObjectForKey(people[name], QStringLiteral("interlocutors"));
        ASSERT_FALSE(main->save());
        ASSERT_EQ(stored(), (std::set<QString>{"A", "B"}));
    }
}

} // namespace
} // namespace store::tests
