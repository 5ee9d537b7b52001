// A store on a disk that fills up while the user works: what was inserted meanwhile stays in the
// context, which writes it by itself once the disk has room again, and the next start finds all
// of it under keys that a later insert never takes again.
#include "StoreTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/WriteRetry.h"

#include "tests/support/FileSizeLimit.h"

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

} // namespace
} // namespace store::tests
