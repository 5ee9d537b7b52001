// Input: the JSON payload of a server event. It runs through a small fixed set of catalog
// notification rules as the notification centre runs them: the conditions, then the message
// filled from the event. A rule without conditions never fires, and filling must end.
#include "modules/chats/notifications/QXNotificationCenter.h"

#include "accounts/QXRootDataManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "platform/foundation/Paths.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Runs each payload past three catalog rules: the condition check first, then the message filled
// from an empty event and from the real one. The catalog is loaded on the first call, and its flat
// rule list serves later calls too. Between them the rules have a fixed-value condition,
// conditions with only a keypath, an unclosed placeholder and no conditions at all.
const char* kRules = R"({"modules": {"ver": 1, "items": [
    {"id": 1, "common": {"type": 1}, "iphone": {"scheme": "qx-life", "notifications": [
        {"URL": "qx-life:/event?id=${event.id}", "message": "${sender.name} zaprasza na ${event.name}", "alert": 1,
         "conditions": [{"keypath": "type", "value": "life/invite", "fixedValue": 1}, {"keypath": "sender.name"}]},
        {"URL": "qx-life:/wall", "message": "${post}${post.title}${", "sound": "msg_snd.wav",
         "conditions": [{"keypath": "post.title"}]},
        {"URL": "qx-life:/x", "message": "${a.b.c.d}"}]}}]}})";

// Items that are not a QXModuleModel fail the cast and are passed over.
std::vector<std::shared_ptr<QXModuleNotificationModel>> rules(QXRootDataManager& root)
{
    std::vector<std::shared_ptr<QXModuleNotificationModel>> all;
    for (const auto& item : root.modules()->items())
        if (const auto module = std::dynamic_pointer_cast<QXModuleModel>(item))
            for (const auto& rule : module->notifications())
                all.push_back(rule);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz_notification_rules";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = [] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain: nothing may reach a real one
        return new QCoreApplication(argc, argv);
    }();
    static QTemporaryDir dataRoot;
    // Made after dataRoot, so at exit the manager is destroyed before the directory is removed.
    static std::unique_ptr<QXRootDataManager> root = [] {
        fnd::paths::setDataRoot(dataRoot.path());
        auto made = std::make_unique<QXRootDataManager>();
        made->updateWithJSON(kRules);
        return made;
    }();
    static const auto configs = rules(*root);
    Q_UNUSED(application);

    // Broken JSON or a top-level array gives an empty event, and the rules still run on it.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QVariantMap event = document.object().toVariantMap();
    for (const auto& rule : configs) {
        const bool fires = QXNotificationCenter::ruleMatchesEvent(*rule, event);
        if (fires && rule->conditions().empty())
            __builtin_trap();
        // An empty event has no values to fill in, so the text must come back as written:
        // "${post}${post.title}${" keeps both placeholders and its unclosed tail.
        if (rule->formattedMessge({}) != rule->message())
            __builtin_trap();
        (void)rule->formattedMessge(event);
    }
    return 0;
}
