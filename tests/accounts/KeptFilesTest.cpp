// The account layer's kept files on a disk that fills up while they are written: each keeps the
// content of its last whole write, and the writer is told.
#include "tests/accounts/ConfiguratorTestSupport.h"

#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"

#include "tests/peer/ConfigurationService.h"
#include "tests/support/FileSizeLimit.h"

#include <functional>

namespace accounts_test {
namespace {

// Writes each of three files whole, then writes it again in a child process under a file size
// limit of zero: that write must return false and leave the first one's bytes in place. The
// fixture prepares what the writers need, a loopback configuration service and profile 1. Each
// table entry pairs a path with the write that fills it, so one loop serves them all.
class KeptFilesTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        service.setAPIURL(QStringLiteral("appmsg"), QStringLiteral("https://lb.loopback"));
        QXConfiguratorManager::setConfigurationServiceBases(service.baseURL(), {});
        configurations->setRequestTimeoutInterval(30);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents();
        root->createProfileForIdentifier(1);
        profiles->reloadData();
        // The table dereferences this profile unchecked; a fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(profiles->profileWithId(1));
    }

    peer::ConfigurationService service;
    std::shared_ptr<QXConfiguratorManager> configurations = std::make_shared<QXConfiguratorManager>();
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
};

TEST_F(KeptFilesTest, AWriteThatDoesNotFitLeavesTheLastWholeFileAndIsReported)
{
    struct KeptFile {
        const char* name;
        std::function<QString()> path;
        std::function<bool()> write;
    };
    // The catalog writes back what it has just read, so its comparison can only catch a damaged
    // file; a false report shows up in the return value.
    const std::vector<KeptFile> files = {
        {"the profile store's version file",
         [&] { return profiles->profileWithId(1)->persistentStorePlistURL().toLocalFile(); },
         [&] { return profiles->profileWithId(1)->updateManagedObjectModelLegacyToCurrent(); }},
        {"the catalog", [] { return QXRootDataManager::webDefaultsFilePath(); },
         [&] { return root->writeJSONToFile(root->readJSONFromFile()); }},
        {"the configuration", [] { return QXConfiguratorManager::filePath(QXConfiguratorManager::kConfiguratorFileName); },
         [&] { return offMainThread([&] { return configurations->loadGlobalConfigurationFromServer(); }, std::chrono::seconds(60)); }},
    };
    for (const KeptFile& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(file.write());
        const QByteArray earlier = fileContent(file.path());
        // Were the earlier content empty, a file emptied by the failed write would still compare
        // equal.
        ASSERT_FALSE(earlier.isEmpty());

        // The limit stays in the child, so the next entry's first write in this process is not
        // held to it.
        const QString answer = qxtest::inChildProcess([&] {
            qxtest::FileSizeLimit full(0);
            return file.write() ? QStringLiteral("reported as written") : QString();
        });
        EXPECT_EQ(answer, QString());
        EXPECT_EQ(fileContent(file.path()), earlier);
    }
}

} // namespace
} // namespace accounts_test
