/*
 * Checks that values set through a keychain wrapper can be read by a later wrapper, that the
 * access group separates items, and that a reset empties the stored item. The last test covers the
 * reader, which keeps shared and application data apart and shows outside changes only after a
 * reload. Tests are skipped unless the private keyring's environment is present.
 */
#include "Framework/QXFramework/QXKeychain/QXKeychainReader.h"
#include "Framework/QXFramework/QXKeychain/QXKeychainWrapper.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace keychainwrapper_test {

// The keychain needs the private keyring that `scripts/qx test` starts around ctest.
bool insidePrivateKeyring()
{
    // An unset variable and one set to an empty string both count as missing.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && !qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD");
}

class KeychainWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no keychain item is touched
        // outside the private keyring.
        if (!insidePrivateKeyring())
            GTEST_SKIP() << "needs the private keyring of scripts/qx test";
    }
    // GoogleTest builds a new fixture for each test, so each gets a random identifier. The checks
    // for empty data rely on no earlier item having that name.
    const QString identifier = QStringLiteral("pl.qx.test.wrapper.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainWrapperTest, AMissingItemIsEmptyAndWritesReachTheKeychain)
{
    {
        QXKeychainWrapper wrapper(identifier, QStringLiteral("GROUP.sharedData"));
        EXPECT_EQ(wrapper.objectForKey(kSecAttrService).toString(), identifier);
        EXPECT_EQ(wrapper.objectForKey(kSecAttrAccessGroup).toString(), QStringLiteral("GROUP.sharedData"));
        EXPECT_EQ(wrapper.objectForKey(kSecAttrLabel).toString(), QString());
        EXPECT_TRUE(wrapper.objectForKey(kSecValueData).toByteArray().isEmpty());
        // The group is joined on with "@"; without a group the key is the identifier alone, as
        // checked below.
        EXPECT_EQ(wrapper.userDefaultsKey(), identifier + QStringLiteral("@GROUP.sharedData"));
        EXPECT_EQ(wrapper.genericPasswordQuery().value(kSecClass), QVariant(kSecClassGenericPassword));

        // The length 12 counts 6 bytes, the zero byte and 5 more. Without it QByteArray would stop
        // at the zero and keep only 6.
        wrapper.setObjectForKey(QByteArray("s3cret\x00value", 12), kSecValueData);
        wrapper.setObjectForKey(QStringLiteral("QX"), kSecAttrLabel);
        wrapper.setObjectForKey(QVariant(), kSecAttrLabel); // none is ignored
        EXPECT_EQ(wrapper.objectForKey(kSecAttrLabel).toString(), QStringLiteral("QX"));
    }
    // A new wrapper reads what the first one wrote.
    QXKeychainWrapper reread(identifier, QStringLiteral("GROUP.sharedData"));
    EXPECT_EQ(reread.objectForKey(kSecValueData).toByteArray(), QByteArray("s3cret\x00value", 12));
    EXPECT_EQ(reread.objectForKey(kSecAttrLabel).toString(), QStringLiteral("QX"));

    // Another group is another item.
    QXKeychainWrapper other(identifier);
    EXPECT_TRUE(other.objectForKey(kSecValueData).toByteArray().isEmpty());
    EXPECT_EQ(other.userDefaultsKey(), identifier);

    reread.resetKeychainItem();
    EXPECT_TRUE(reread.objectForKey(kSecValueData).toByteArray().isEmpty());
    // The reset wrapper already reads as empty; a fresh one shows that the stored item was emptied
    // too.
    QXKeychainWrapper afterReset(identifier, QStringLiteral("GROUP.sharedData"));
    EXPECT_TRUE(afterReset.objectForKey(kSecValueData).toByteArray().isEmpty());
}

TEST_F(KeychainWrapperTest, ReaderKeepsTheSharedAndTheApplicationsItems)
{
    auto& reader = QXKeychainReader::keychainReader();
    // Equal addresses show that both calls return the same instance.
    EXPECT_EQ(&reader, &QXKeychainReader::keychainReader());
    // Random values, so data left by an earlier run cannot satisfy the checks.
    const QByteArray shared = QUuid::createUuid().toByteArray();
    const QByteArray own = QUuid::createUuid().toByteArray();
    reader.setSharedData(shared);
    reader.setAppData(own);
    EXPECT_EQ(reader.sharedData(), shared);
    EXPECT_EQ(reader.appData(), own);

    // Another application changes the shared item; a reload sees it.
    QXKeychainWrapper elsewhere(QXKeychainReader::kSharedDataIdentifier,
                                QXKeychainReader::kApplicationIdentifierPrefix + QStringLiteral(".sharedData"));
    // Identifier and group must both match the reader's shared item, or this write would land in a
    // different one.
    elsewhere.setObjectForKey(QByteArray("from another app"), kSecValueData);
    // The reader still returns its earlier value, since it does not see the outside write until
    // reloadSharedData.
    EXPECT_EQ(reader.sharedData(), shared);
    reader.reloadSharedData();
    EXPECT_EQ(reader.sharedData(), QByteArray("from another app"));
    EXPECT_EQ(reader.appData(), own);
}

} // namespace keychainwrapper_test
