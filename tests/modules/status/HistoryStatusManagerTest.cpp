#include "modules/status/QXHistoryStatusManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WriteRetry.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"

#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KilledStores.h"

#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

class HistoryStatusManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        fnd::paths::setDataRoot(root.path());
    }

    // The rows stored for a number, read through a manager of its own (a second profile).
    QStringList storedFor(qint64 number) { return QXHistoryStatusManager().getHistoryStatusesForUserId(number); }

    QTemporaryDir root;
};

// Two profiles signed in one after the other in one run, each setting a description while
// nothing can be written: once there is room both are written (neither under a key the other
// took), and the spell is over, so a later full disk of the run is said again.
TEST_F(HistoryStatusManagerTest, TwoProfilesOnAFullDiskAreBothKeptAndALaterFullDiskIsSaidAgain)
{
    fnd::ScopedManualClock clock;
    int told = 0;
    const fnd::ObserverRegistration listening(fnd::NotificationCenter::defaultCenter(),
                                              fnd::NotificationCenter::defaultCenter().addObserver(
                                                  fnd::KeptDataNotWrittenNotification, nullptr,
                                                  [&told](const fnd::Notification&) { ++told; }));
    // Made with room (the file is there), nothing written yet: no key is reserved in it.
    QXHistoryStatusManager first;
    QXHistoryStatusManager second;
    {
        qxtest::FileSizeLimit full(0);
        first.saveStatusForUserId(QStringLiteral("Na urlopie"), 1111);
        second.saveStatusForUserId(QStringLiteral("W pracy"), 2222);
        qxtest::drainEvents();
        EXPECT_EQ(told, 1);
    }
    for (int minute = 0; minute < 2; ++minute)
        clock->advance(fnd::WriteRetry::kLongestDelay);
    qxtest::drainEvents();
    EXPECT_FALSE(fnd::WriteRetry::anyFailing());
    EXPECT_EQ(storedFor(1111), QStringList({QStringLiteral("Na urlopie")}));
    EXPECT_EQ(storedFor(2222), QStringList({QStringLiteral("W pracy")}));

    {
        qxtest::FileSizeLimit full(0);
        second.saveStatusForUserId(QStringLiteral("Na spotkaniu"), 2222);
        qxtest::drainEvents();
        EXPECT_EQ(told, 2) << "a new spell is said again";
    }
    clock->advance(fnd::WriteRetry::kLongestDelay);
    qxtest::drainEvents();
    EXPECT_EQ(storedFor(2222), QStringList({QStringLiteral("Na spotkaniu"), QStringLiteral("W pracy")}));
}

// Two profiles each set a description at a start while nothing can be written, on the history
// a clean close or a kill (its journal beside it) left: each reads its earlier descriptions under
// the new one meanwhile, and once there is room they are all written, for the next start too.
TEST_F(HistoryStatusManagerTest, EarlierDescriptionsStayWhenDescriptionsAreSetAtAStartOnAFullDisk)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "left by a kill" : "left by a clean close");
        QTemporaryDir caseRoot;
        ASSERT_TRUE(caseRoot.isValid());
        fnd::paths::setDataRoot(caseRoot.path());
        {
            std::optional<qxtest::KilledStores> kill;
            {
                QXHistoryStatusManager first;
                QXHistoryStatusManager second;
                first.saveStatusForUserId(QStringLiteral("stary pierwszy"), 1111);
                second.saveStatusForUserId(QStringLiteral("stary drugi"), 2222);
                if (killed)
                    kill.emplace(fnd::paths::documents());
            }
            if (kill) {
                ASSERT_TRUE(kill->leave());
            }
        }
        const QStringList firstAll{QStringLiteral("nowy pierwszy"), QStringLiteral("stary pierwszy")};
        const QStringList secondAll{QStringLiteral("nowy drugi"), QStringLiteral("stary drugi")};
        const QString answer = qxtest::inChildProcess([&]() -> QString {
            fnd::ScopedManualClock clock;
            QStringList faults;
            std::optional<QXHistoryStatusManager> first;
            std::optional<QXHistoryStatusManager> second;
            {
                qxtest::FileSizeLimit full(0);
                first.emplace();
                second.emplace();
                first->saveStatusForUserId(QStringLiteral("nowy pierwszy"), 1111);
                second->saveStatusForUserId(QStringLiteral("nowy drugi"), 2222);
                const QStringList read = first->getHistoryStatusesForUserId(1111) + second->getHistoryStatusesForUserId(2222);
                if (read != firstAll + secondAll)
                    faults << QStringLiteral("the history reads as: ") + read.join(QLatin1Char(','));
                clock->advance(fnd::WriteRetry::kLongestDelay);
                qxtest::drainEvents();
            }
            for (int minute = 0; minute < 2; ++minute)
                clock->advance(fnd::WriteRetry::kLongestDelay);
            qxtest::drainEvents();
            if (fnd::WriteRetry::anyFailing())
                faults << QStringLiteral("not written once there was room");
            return faults.join(QStringLiteral("; "));
        });
        EXPECT_EQ(answer, QString());
        EXPECT_EQ(storedFor(1111), firstAll);
        EXPECT_EQ(storedFor(2222), secondAll);
    }
    fnd::paths::setDataRoot(root.path());
}

struct SaveCase {
    const char* name;
    QStringList saved;
    QStringList expected;
};

class HistoryStatusSaving : public HistoryStatusManagerTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(HistoryStatusSaving, ReadsNewestFirstWithoutRepeats)
{
    QXHistoryStatusManager manager;
    for (const QString& text : GetParam().saved)
        manager.saveStatusForUserId(text, 1234);
    EXPECT_EQ(manager.getHistoryStatusesForUserId(1234), GetParam().expected);
    EXPECT_EQ(manager.workingList(), GetParam().expected);
    // Another manager on the same file (the next time the screen opens) reads the same.
    EXPECT_EQ(storedFor(1234), GetParam().expected);
}

QStringList numbered(int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QStringLiteral("opis %1").arg(i);
    return texts;
}

QStringList reversed(QStringList texts)
{
    std::reverse(texts.begin(), texts.end());
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryStatusSaving,
    ::testing::Values(SaveCase{"ThreeInOrder", {"A", "B", "C"}, {"C", "B", "A"}},
                      SaveCase{"RepeatMovesUp", {"A", "B", "C", "A"}, {"A", "C", "B"}},
                      SaveCase{"RepeatOfNewestStaysSingle", {"A", "B", "B"}, {"B", "A"}},
                      SaveCase{"TwelveKeepTheLastTen", numbered(1, 12), reversed(numbered(3, 12))},
                      SaveCase{"CaseVariantKeptBeside", {"Praca", "praca"}, {"praca", "Praca"}},
                      SaveCase{"EmptyTextIsADescription", {"A", ""}, {"", "A"}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(HistoryStatusManagerTest, TwelveDescriptionsLeaveTenRows)
{
    QXHistoryStatusManager manager;
    for (const QString& text : numbered(1, 12))
        manager.saveStatusForUserId(text, 77);
    manager.saveStatusForUserId(QStringLiteral("inny"), 78);
    // Counted without the manager's limit: the file itself holds ten rows for the number.
    auto coordinator = store::Coordinator::create(QXHistoryStatusManager::model());
    ASSERT_FALSE(coordinator->addPersistentStore(QXHistoryStatusManager::defaultStorePath()));
    auto context = store::Context::create(coordinator);
    store::FetchRequest rows(QStringLiteral("HistoryStatuses"));
    rows.setPredicate(store::Expression::keyPath(QStringLiteral("qxId")) == qlonglong(77));
    EXPECT_EQ(context->countForFetchRequest(rows).value, 10);
}

TEST_F(HistoryStatusManagerTest, NumbersInTheOneFileAreIndependent)
{
    QXHistoryStatusManager first;
    QXHistoryStatusManager second;
    first.saveStatusForUserId(QStringLiteral("pierwszy"), 111);
    second.saveStatusForUserId(QStringLiteral("drugi"), 222);
    first.saveStatusForUserId(QStringLiteral("pierwszy jeszcze"), 111);
    for (const QString& text : numbered(1, 12))
        second.saveStatusForUserId(text, 222);

    EXPECT_EQ(first.getHistoryStatusesForUserId(111), (QStringList{"pierwszy jeszcze", "pierwszy"}));
    EXPECT_EQ(second.getHistoryStatusesForUserId(222), reversed(numbered(3, 12)));
    EXPECT_EQ(second.getHistoryStatusesForUserId(111), (QStringList{"pierwszy jeszcze", "pierwszy"}));
    EXPECT_TRUE(first.getHistoryStatusesForUserId(333).isEmpty());
}

TEST_F(HistoryStatusManagerTest, NullDescriptionChangesNothing)
{
    QXHistoryStatusManager manager;
    manager.saveStatusForUserId(QStringLiteral("A"), 5);
    manager.saveStatusForUserId(QString(), 5);
    manager.saveStatusForUserId(QString(), 6);
    EXPECT_EQ(storedFor(5), QStringList{"A"});
    EXPECT_TRUE(storedFor(6).isEmpty());
}

TEST_F(HistoryStatusManagerTest, UnopenableStoreReadsEmptyAndSavesNothing)
{
    // A folder where the file should be: the store cannot open, which is not reported.
    const QString path = root.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(path));
    QXHistoryStatusManager manager(path);
    manager.saveStatusForUserId(QStringLiteral("A"), 5);
    EXPECT_TRUE(manager.getHistoryStatusesForUserId(5).isEmpty());
}

} // namespace
