/*
 * Checks a settings store that keeps typed values in a file. A read looks at the stored value
 * first and then at the registered default, and converts to the type asked for. A write changes
 * the value in memory, goes to the file and is announced through the notification center; if the
 * file cannot take it, the value stays in memory until a later write succeeds. The tests open
 * further instances on the same path to see what is really on disk, since an open instance answers
 * from memory until it synchronizes.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WriteRetry.h"

#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSize>
#include <QTimeZone>
#include <QFile>
#include <QTemporaryDir>

namespace {

// googletest builds a new fixture for each test, so every test begins with an empty folder of its
// own, removed when the fixture is destroyed.
class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The fixture does not create the Preferences folder, so the first write has to make it.
    QString file() const { return dir.filePath(QStringLiteral("Preferences/test.defaults")); }
};

TEST_F(UserDefaultsTest, TypedReadsConvertAsTheSystemDoes)
{
    fnd::UserDefaults defaults(file());
    defaults.setObjectForKey(QStringLiteral("YES"), QStringLiteral("yesText"));
    // Leading spaces are skipped and reading stops at the first character that is not part of a
    // number, which gives 12 as an integer, 12.0 as a double and true as a bool.
    defaults.setObjectForKey(QStringLiteral("  12abc"), QStringLiteral("numberText"));
    defaults.setObjectForKey(QStringLiteral("0"), QStringLiteral("zeroText"));
    // One stored double is read four ways: true as a bool, 3 as an integer (cut off, not rounded
    // to 4), 3.75 as a double and "3.75" as a string.
    defaults.setObjectForKey(3.75, QStringLiteral("double"));
    defaults.setBoolForKey(true, QStringLiteral("bool"));
    defaults.setIntegerForKey(Q_INT64_C(5000000000), QStringLiteral("int64"));
    defaults.setObjectForKey(QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("strings"));
    defaults.setObjectForKey(QVariantList{QStringLiteral("a"), 1}, QStringLiteral("mixed"));
    // The explicit length is needed because the first byte is NUL, at which a plain C string would
    // end.
    defaults.setObjectForKey(QByteArray("\x00\x01", 2), QStringLiteral("bytes"));
    defaults.setObjectForKey(QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("map"));
    const QDateTime when(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC);
    defaults.setObjectForKey(when, QStringLiteral("date"));

    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("yesText")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("numberText")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("zeroText")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("double")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("numberText")), 12);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("double")), 3);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("bool")), 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("int64")), Q_INT64_C(5000000000));
    // 5000000000 does not fit in an int. The narrower read stops at the largest int, 2147483647,
    // instead of wrapping to an unrelated number.
    EXPECT_EQ(defaults.intForKey(QStringLiteral("int64")), std::numeric_limits<int>::max());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("strings")), 0);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("double")), 3.75);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("numberText")), 12.0);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("double")), QStringLiteral("3.75"));
    // A list has no text form, so the result is a null string rather than a joined one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("strings")).isNull());
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("strings")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // One element that is not a string makes the whole read empty; the list is not filtered down
    // to "a". The plain array read below still gives both elements.
    EXPECT_TRUE(defaults.stringArrayForKey(QStringLiteral("mixed")).isEmpty());
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("mixed")).size(), 2);
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("bytes")), QByteArray("\x00\x01", 2));
    // Text is not turned into bytes: only a value stored as data comes back as data.
    EXPECT_TRUE(defaults.dataForKey(QStringLiteral("yesText")).isEmpty());
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("k")), QVariant(1));
    EXPECT_EQ(defaults.dateForKey(QStringLiteral("date")), when);
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("yesText")).isValid());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStored)
{
    fnd::UserDefaults defaults(file());
    defaults.registerDefaults({{QStringLiteral("QXSoundEnabled"), true}, {QStringLiteral("QXEmoticonsType"), QStringLiteral("QXEmoticonsTypeAnimated")}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("QXSoundEnabled")));
    // A stored false must win over the registered true, so the lookup has to ask whether a value
    // exists, not whether it is true.
    defaults.setBoolForKey(false, QStringLiteral("QXSoundEnabled"));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("QXSoundEnabled")));
    // Removing the stored value uncovers the registered one again, so a removed key does not
    // necessarily read as missing.
    defaults.removeObjectForKey(QStringLiteral("QXSoundEnabled"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("QXSoundEnabled")));
    // Both registered keys appear here although nothing is stored any more, because this view
    // merges the defaults with the stored values.
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 2);
    EXPECT_TRUE(defaults.persistentValues().isEmpty()); // registered values are never stored
}

TEST_F(UserDefaultsTest, PersistsAcrossInstancesAndRefusesForeignValues)
{
    {
        fnd::UserDefaults first(file());
        first.setObjectForKey(QStringLiteral("Ala"), QStringLiteral("name"));
        // A list holding a map holding bytes checks that the file format keeps types at every
        // depth, not only at the top.
        first.setObjectForKey(QVariantList{1, QStringLiteral("x"), QVariantMap{{QStringLiteral("y"), QByteArray("z")}}},
                              QStringLiteral("nested"));
        // QSize is not one of the types the store accepts, so the value is refused and the key
        // stays unset.
        first.setObjectForKey(QVariant::fromValue(QSize(1, 2)), QStringLiteral("foreign"));
        // The check goes into containers: one refused element keeps the whole list out.
        first.setObjectForKey(QVariantList{QVariant::fromValue(QSize(1, 2))}, QStringLiteral("foreignInside"));
        first.setObjectForKey(QStringLiteral("gone"), QStringLiteral("removed"));
        first.removeObjectForKey(QStringLiteral("removed"));
    }
    EXPECT_TRUE(QFile::exists(file()));
    // The first instance is gone by now, so everything this one answers was read from the file.
    fnd::UserDefaults second(file());
    EXPECT_EQ(second.stringForKey(QStringLiteral("name")), QStringLiteral("Ala"));
    EXPECT_EQ(second.arrayForKey(QStringLiteral("nested")).at(2).toMap().value(QStringLiteral("y")), QVariant(QByteArray("z")));
    EXPECT_FALSE(second.objectForKey(QStringLiteral("foreign")).isValid());
    EXPECT_FALSE(second.objectForKey(QStringLiteral("foreignInside")).isValid());
    EXPECT_FALSE(second.objectForKey(QStringLiteral("removed")).isValid());

    // Another instance's later write is seen after synchronize.
    fnd::UserDefaults third(file());
    third.setObjectForKey(QStringLiteral("Ola"), QStringLiteral("name"));
    // The file already says "Ola", but this instance read it earlier and does not look again until
    // it synchronizes.
    EXPECT_EQ(second.stringForKey(QStringLiteral("name")), QStringLiteral("Ala"));
    EXPECT_TRUE(second.synchronize());
    EXPECT_EQ(second.stringForKey(QStringLiteral("name")), QStringLiteral("Ola"));

    // The write is atomic: no temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST_F(UserDefaultsTest, AGarbledFileReadsAsEmpty)
{
    // QFile does not create missing folders, so the folder is made before the garbage can be
    // written.
    QDir().mkpath(QFileInfo(file()).absolutePath());
    QFile garbage(file());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("QXUD not really");
    garbage.close();
    fnd::UserDefaults defaults(file());
    EXPECT_TRUE(defaults.persistentValues().isEmpty());
    // Unreadable content must not block the store: the next change replaces the file, and a new
    // instance reads it back.
    defaults.setBoolForKey(true, QStringLiteral("k"));
    EXPECT_TRUE(fnd::UserDefaults(file()).boolForKey(QStringLiteral("k")));
}

TEST_F(UserDefaultsTest, AFullDiskKeepsTheStoredValuesAndTheChangeIsWrittenOnceItFits)
{
    fnd::UserDefaults(file()).setObjectForKey(QStringLiteral("Ala"), QStringLiteral("name"));
    // The size limit is applied inside a child process, away from the test run itself. The verdict
    // comes back as text, where an empty string means that every check in the child passed.
    const QString answer = qxtest::inChildProcess([&] {
        fnd::UserDefaults defaults(file());
        {
            // Twenty bytes are too few for the whole settings file, so each write fails until this
            // scope ends.
            qxtest::FileSizeLimit full(20);
            defaults.setObjectForKey(QStringLiteral("Ola"), QStringLiteral("name"));
            if (defaults.synchronize())
                return QStringLiteral("a write that did not fit was reported as done");
            // The failed write must leave the new value in memory, otherwise nothing would remain
            // to be written later.
            if (defaults.stringForKey(QStringLiteral("name")) != QStringLiteral("Ola"))
                return QStringLiteral("the change was dropped");
            // A second instance reads the file itself, which must still hold the value from before
            // the failed write.
            if (fnd::UserDefaults(file()).stringForKey(QStringLiteral("name")) != QStringLiteral("Ala"))
                return QStringLiteral("the stored values were lost");
        }
        // The limit ended with the scope above, so the change still held in memory now fits.
        if (!defaults.synchronize())
            return QStringLiteral("not written once it fits");
        return QString();
    });
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(fnd::UserDefaults(file()).stringForKey(QStringLiteral("name")), QStringLiteral("Ola"));
}

// Nobody asks for the settings to be written again: a change the full disk refused is written
// by itself once there is room, before the client ends in whatever way.
TEST_F(UserDefaultsTest, AChangeThatDidNotFitIsWrittenByItselfOnceThereIsRoom)
{
    fnd::UserDefaults(file()).setObjectForKey(QStringLiteral("Ala"), QStringLiteral("name"));
    const QString answer = qxtest::inChildProcess([&] {
        // The clock is replaced before the settings object exists, so the retries wait on the
        // test's clock and run when it is advanced.
        fnd::ScopedManualClock clock;
        const auto defaults = std::make_shared<fnd::UserDefaults>(file());
        {
            qxtest::FileSizeLimit full(20);
            defaults->setObjectForKey(QStringLiteral("Ola"), QStringLiteral("name"));
            // A retry falls due while there is still no room. It must fail without harming the
            // stored file and leave another retry to come.
            clock->advance(fnd::WriteRetry::kLongestDelay);
            if (fnd::UserDefaults(file()).stringForKey(QStringLiteral("name")) != QStringLiteral("Ala"))
                return QStringLiteral("the stored values were lost");
        }
        // Nothing here calls synchronize. Advancing by the longest delay is enough to reach the
        // next retry, however far the waits have grown.
        clock->advance(fnd::WriteRetry::kLongestDelay);
        if (fnd::UserDefaults(file()).stringForKey(QStringLiteral("name")) != QStringLiteral("Ola"))
            return QStringLiteral("not written once there was room");
        return QString();
    });
    EXPECT_EQ(answer, QString());
}

TEST_F(UserDefaultsTest, EveryChangeIsAnnounced)
{
    fnd::UserDefaults defaults(file());
    std::vector<const void*> senders;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The registration is declared after the list and the settings object, so it is destroyed
    // before the things its callback refers to.
    fnd::ObserverRegistration registration(
        center, center.addObserver(fnd::UserDefaultsDidChangeNotification, &defaults,
                                   [&](const fnd::Notification& n) {
                                       senders.push_back(n.object);
                                       // Observers read the new value.
                                       EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), 1);
                                   }));
    defaults.registerDefaults({{QStringLiteral("k"), 1}}); // not a change of a stored value
    EXPECT_TRUE(senders.empty());
    defaults.setIntegerForKey(1, QStringLiteral("k"));
    // Removal is announced as well, and the callback runs for it too. It still reads 1 then,
    // because the registered default of 1 answers once the stored value is gone.
    defaults.removeObjectForKey(QStringLiteral("k"));
    EXPECT_EQ(senders, (std::vector<const void*>{&defaults, &defaults}));
}

TEST(UserDefaultsStandard, LivesInTheDataRootsPreferencesFolder)
{
    // Starts from a new shared instance, whatever earlier tests in the same run did with it.
    fnd::UserDefaults::resetStandardUserDefaults();
    auto standard = fnd::UserDefaults::standardUserDefaults();
    EXPECT_EQ(standard, fnd::UserDefaults::standardUserDefaults());
    EXPECT_TRUE(standard->filePath().startsWith(fnd::paths::library() + QStringLiteral("/Preferences/")));
    standard->setBoolForKey(true, QStringLiteral("QXTestFlag"));
    // Dropping the shared instance makes the next call build another, so the flag read below has
    // come from the file.
    fnd::UserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults()->boolForKey(QStringLiteral("QXTestFlag")));
    // This file lies in the data root, not in a temporary folder, so the flag is taken out again
    // for later tests.
    fnd::UserDefaults::standardUserDefaults()->removeObjectForKey(QStringLiteral("QXTestFlag"));
}

} // namespace
