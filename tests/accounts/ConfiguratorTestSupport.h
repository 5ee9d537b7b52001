#pragma once

#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXPreferences.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/AlertView.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace accounts_test {

using qxtest::offMainThread;

// Fetches the configuration as the client's start-up would, off the main thread (which serves
// the peers). On a loaded machine the first TLS exchange can outlast the product's short time-out;
// a failed fetch would leave the client on its built-in configuration, and every later read on the
// main thread would ask the service again and block it until the time-out. So the test fetch
// waits longer, and must succeed.
inline void fetchConfiguration(QXConfiguratorManager& configuration)
{
    configuration.setRequestTimeoutInterval(30);
    offMainThread([&configuration] { return configuration.currentConfigurator(); }, std::chrono::seconds(60));
    configuration.setRequestTimeoutInterval(QXConfiguratorManager::kRequestTimeoutInterval);
    EXPECT_TRUE(QFile::exists(QXConfiguratorManager::filePath(QXConfiguratorManager::kConfiguratorFileName)))
        << "the configuration service did not answer";
}

// A test on an empty data root whose configuration service and preferences start afresh,
// trusting the test CA.
class ConfigurationTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        fnd::UserDefaults::resetStandardUserDefaults();
        QXPreferences::resetSharedPreferences();
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        // Cookies in memory: the application makes its keychain-sealed store at start-up, not
        // in the middle of a blocking request.
        net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
    }

    void TearDown() override
    {
        // Alerts left on screen go without answering (an answer may end the process).
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        QXConfiguratorManager::setConfigurationServiceBases({}, {});
        net::trust::setExtraCAFiles({});
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
        QXPreferences::resetSharedPreferences();
        fnd::UserDefaults::resetStandardUserDefaults();
        qxtest::drainEvents();
        AccountsTest::TearDown();
    }

    static QString cachePath() { return QXConfiguratorManager::filePath(QXConfiguratorManager::kConfiguratorFileName); }
    static QString stagedPath()
    {
        return QXConfiguratorManager::filePath(QXConfiguratorManager::kProfileConfiguratorFileName);
    }
    static QByteArray fileContent(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace accounts_test
