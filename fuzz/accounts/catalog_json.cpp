// Input: a catalog JSON text, applied to a root store that already holds a catalog and a
// profile; every input starts from the same saved state.
#include "accounts/QXRootDataManager.h"

#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_catalog_json";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = [] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain: nothing may reach a real one
        return new QCoreApplication(argc, argv);
    }();
    static QTemporaryDir dataRoot;
    static std::unique_ptr<QXRootDataManager> root = [] {
        fnd::paths::setDataRoot(dataRoot.path());
        auto made = std::make_unique<QXRootDataManager>();
        made->createProfileForIdentifier(1);
        return made;
    }();
    Q_UNUSED(application);

    root->updateWithJSON(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    root->managedObjectContext()->rollback();
    return 0;
}
