// A store on a disk that fills up while the user works: what was inserted meanwhile stays in the
// context, which writes it by itself once the disk has room again, and the next start finds all
// of it under keys that a later insert never takes again.
#include "StoreTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WriteRetry.h"

#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace store::tests {
namespace {

// A context on a new coordinator over the file, as a start makes it; null when it cannot be
// added (said in `failure`). Checks here run in a child process, where only the answer counts.
std::shared_ptr<Context> opened(const QString& path, QString& failure)
{
    auto coordinator = Coordinator::create(makeChatModel());
    if (auto error = coordinator->addPersistentStore(path)) {
        failure = QStringLiteral("the store does not open: ") + error->description;
        return nullptr;
    }
    return Context::create(coordinator);
}

// "b07": the bodies sort as they were made.
QString textNamed(const QString& prefix, int i)
{
    return prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

void insertTexts(Context& context, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        context.insertNewObjectForEntityForName(kPlain)->setValueForKey(textNamed(prefix, i), QStringLiteral("body"));
}

QStringList storedBodies(Context& context, QSet<qint64>* keys = nullptr)
{
    FetchRequest request(kMessage);
    request.setSortDescriptors({SortDescriptor(QStringLiteral("body"))});
    QStringList bodies;
    for (const ObjectPtr& message : context.executeFetchRequest(request).objects) {
        bodies << message->valueForKey(QStringLiteral("body")).toString();
        if (keys)
            keys->insert(message->objectID().primaryKey());
    }
    return bodies;
}

QStringList named(const QString& prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << textNamed(prefix, i);
    return names;
}

TEST(StoreFullDisk, WhatWasInsertedWhileNothingCouldBeWrittenIsKeptOnceThereIsRoomAgain)
{
    struct Case {
        const char* name;
        int savedBefore; // texts saved before the disk filled
        int whileFull;   // texts inserted while it was full
    };
    const Case cases[] = {
        {"a new store, whose keys are first asked for while the disk is full", 0, 1},
        {"keys reserved before the disk filled, enough for what comes", 1, 1},
        {"more texts while the disk is full than keys were reserved before", 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore temp;
        const QString path = temp.path();
        const QString answer = qxtest::inChildProcess([&]() -> QString {
            fnd::ScopedManualClock clock;
            QString failure;
            const auto context = opened(path, failure);
            if (!context)
                return failure;
            insertTexts(*context, QStringLiteral("a"), c.savedBefore);
            if (auto error = context->save())
                return QStringLiteral("not saved before the disk filled: ") + error->description;
            {
                qxtest::FileSizeLimit full(0);
                insertTexts(*context, QStringLiteral("b"), c.whileFull);
                if (!context->save())
                    return QStringLiteral("a save on a full disk was reported as done");
                if (!context->hasChanges())
                    return QStringLiteral("what could not be saved was dropped");
                clock->advance(fnd::WriteRetry::kLongestDelay);
            }
            if (!context->hasChanges())
                return QStringLiteral("reported as saved while the disk was full");
            // Nothing else is saved: the context tries again by itself.
            clock->advance(fnd::WriteRetry::kLongestDelay);
            QStringList faults;
            if (context->hasChanges())
                faults << QStringLiteral("not saved by itself once the disk had room again");
            insertTexts(*context, QStringLiteral("c"), 1);
            if (auto error = context->save())
                faults << QStringLiteral("a later save failed: ") + error->description;
            return faults.join(QStringLiteral("; "));
        });
        EXPECT_EQ(answer, QString());
        if (!answer.isEmpty())
            continue;

        // The next start finds every text, and its own new ones take keys of their own.
        QString failure;
        const auto restarted = opened(path, failure);
        ASSERT_TRUE(restarted) << failure.toStdString();
        QSet<qint64> keys;
        EXPECT_EQ(storedBodies(*restarted, &keys), named(QStringLiteral("a"), c.savedBefore) + named(QStringLiteral("b"), c.whileFull)
                                                      + named(QStringLiteral("c"), 1));
        insertTexts(*restarted, QStringLiteral("d"), 1);
        for (const ObjectPtr& inserted : restarted->insertedObjects())
            EXPECT_FALSE(keys.contains(inserted->objectID().primaryKey()));
        EXPECT_FALSE(restarted->save());
    }
}

// A store that a clean close left without its journal cannot be opened for writing while nothing
// can be written: it is read all the same, what is inserted meanwhile is written by itself once
// there is room, and the next start finds it all under keys of their own.
TEST(StoreFullDisk, AStoreOpenedWhileNothingCanBeWrittenIsReadAndWrittenOnceThereIsRoom)
{
    TempStore temp;
    const QString path = temp.path();
    {
        QString failure;
        const auto first = opened(path, failure);
        ASSERT_TRUE(first) << failure.toStdString();
        insertTexts(*first, QStringLiteral("a"), 2);
        ASSERT_FALSE(first->save());
    }
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        fnd::ScopedManualClock clock;
        QString failure;
        std::shared_ptr<Context> context;
        {
            qxtest::FileSizeLimit full(0);
            context = opened(path, failure);
            if (!context)
                return failure;
            if (storedBodies(*context) != named(QStringLiteral("a"), 2))
                return QStringLiteral("what the store holds is not read");
            insertTexts(*context, QStringLiteral("b"), 3);
            if (!context->save())
                return QStringLiteral("a save on a full disk was reported as done");
            clock->advance(fnd::WriteRetry::kLongestDelay);
        }
        clock->advance(fnd::WriteRetry::kLongestDelay);
        QStringList faults;
        if (context->hasChanges())
            faults << QStringLiteral("not saved by itself once the disk had room again");
        if (fnd::WriteRetry::anyFailing())
            faults << QStringLiteral("still waiting to write");
        if (storedBodies(*context) != named(QStringLiteral("a"), 2) + named(QStringLiteral("b"), 3))
            faults << QStringLiteral("the context does not read what it wrote");
        return faults.join(QStringLiteral("; "));
    });
    ASSERT_EQ(answer, QString());
    QString failure;
    const auto restarted = opened(path, failure);
    ASSERT_TRUE(restarted) << failure.toStdString();
    QSet<qint64> keys;
    EXPECT_EQ(storedBodies(*restarted, &keys), named(QStringLiteral("a"), 2) + named(QStringLiteral("b"), 3));
    EXPECT_EQ(keys.size(), 5);
}

// A save that room cannot cure (here a value the model refuses) is not tried again for ever: the
// writer that had failed for want of room leaves the spell saying what is not kept, and a later
// full disk is said again. What room can cure is tried again only by a writer that keeps it.
TEST(StoreFullDisk, AFailureRoomCannotCureEndsTheSpellAndIsSaid)
{
    TempStore temp;
    const QString path = temp.path();
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        fnd::ScopedManualClock clock;
        int told = 0;
        int lost = 0;
        auto& center = fnd::NotificationCenter::defaultCenter();
        const fnd::ObserverRegistration telling(center, center.addObserver(fnd::KeptDataNotWrittenNotification, nullptr,
                                                                           [&told](const fnd::Notification&) { ++told; }));
        const fnd::ObserverRegistration losing(center, center.addObserver(fnd::KeptDataNotKeptNotification, nullptr,
                                                                          [&lost](const fnd::Notification&) { ++lost; }));
        auto coordinator = Coordinator::create(makeChatModel(2));
        if (auto error = coordinator->addPersistentStore(path))
            return error->description;
        const auto context = Context::create(coordinator);
        const auto scratch = Context::create(coordinator);
        scratch->setSavesAgainByItself(false);
        QStringList faults;
        ObjectPtr text;
        {
            qxtest::FileSizeLimit full(0);
            text = context->insertNewObjectForEntityForName(kPlain);
            context->save();
            scratch->insertNewObjectForEntityForName(kPlain);
            scratch->save();
            qxtest::drainEvents();
            if (told != 1)
                faults << QStringLiteral("a full disk said %1 times").arg(told);
            text->setValueForKey(QVariant(), QStringLiteral("acked"));
            clock->advance(fnd::WriteRetry::kLongestDelay);
            qxtest::drainEvents();
        }
        if (lost != 1)
            faults << QStringLiteral("what is not kept said %1 times").arg(lost);
        if (fnd::WriteRetry::anyFailing())
            faults << QStringLiteral("the spell goes on");
        text->setValueForKey(false, QStringLiteral("acked"));
        {
            qxtest::FileSizeLimit full(0);
            context->save();
            qxtest::drainEvents();
        }
        if (told != 2)
            faults << QStringLiteral("a later full disk said %1 times in all").arg(told);
        clock->advance(fnd::WriteRetry::kLongestDelay);
        if (context->hasChanges() || fnd::WriteRetry::anyFailing())
            faults << QStringLiteral("not written once there was room");
        return faults.join(QStringLiteral("; "));
    });
    EXPECT_EQ(answer, QString());
}

} // namespace
} // namespace store::tests
