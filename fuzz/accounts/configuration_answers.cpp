// Input: an answer body of the configuration service or of the account-settings resource, or
// a "Date" header; every reader of them is run on it.
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXPreferences.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    QXConfigurator configurator;
    configurator.loadFromData(bytes);
    if (!configurator.loadSucceeded() && !configurator.argHash().isEmpty())
        __builtin_trap(); // a refused answer leaves nothing behind
    for (int index = -1; index <= QXConfigurator::kQXAPICount; ++index) {
        configurator.urlForQXAPI(index);
        configurator.resForQXAPI(index);
        configurator.urlForQXOutlet(index);
        configurator.urlForQXInternalApp(index);
    }
    configurator.currentAppRevision();
    configurator.outletAuthEmbeddedURLWithIMTokenAndURL(QStringLiteral("t%url%"), QStringLiteral("u"));
    configurator.editProfileURLWithTokenAndUser(QStringLiteral("t"), QStringLiteral("1"));
    configurator.gamesResServerForRetina(true);
    QXConfigurator::compareRevisions(configurator.revision(), QVariant(3));

    if (const auto settings = QXPreferences::accountSettingsFromAnswer(bytes)) {
        for (const QVariant& setting : *settings)
            setting.toMap().value(QStringLiteral("items")).toList();
    }

    const QDateTime date = QXConfiguratorManager::serverDateFromHeader(QString::fromUtf8(bytes));
    if (date.isValid())
        date.toUTC();
    return 0;
}
