// Schemes, path components and a screen's module, read off class names.
#include "shell/QXClassNames.h"

#include <gtest/gtest.h>

namespace {

using namespace QXClassNames;

// A class name and the scheme expected from it; serves both the module controllers and the
// callers.
struct ModuleName {
    const char* className;
    const char* scheme;
};

// The scheme is "qx-" and the lower-cased word between the "QX" prefix and the suffix:
// "QXGameCenterModuleController" gives "GameCenter" and so "qx-gamecenter", with no hyphen inside.
TEST(ClassNamesTest, ModuleSchemes)
{
    const ModuleName cases[] = {
        {"QXArchiveModuleController", "qx-archive"},
        {"QXChatsModuleController", "qx-chats"},
        {"QXContactsModuleController", "qx-contacts"},
        {"QXEdiscModuleController", "qx-edisc"},
        {"QXGameCenterModuleController", "qx-gamecenter"},
        {"QXLifeModuleController", "qx-life"},
        {"QXMailModuleController", "qx-mail"},
        {"QXRecentModuleController", "qx-recent"},
        // Shapes that give no scheme: no word, no prefix, no suffix, nothing lower-case.
        {"QXModuleController", ""},
        {"ModuleController", ""},
        {"XaModuleController", ""},
        {"QXChats", ""},
        {"QXCHATSMODULECONTROLLER", ""},
        {"", ""},
        // The word ends at the first suffix: here it is empty.
        {"QXModuleControllerChatsModuleController", ""},
        {"QXChatsModuleControllerModuleController", "qx-chats"},
    };
    // An empty expectation also matches a null string, since QString compares the two as equal.
    for (const auto& [className, scheme] : cases)
        EXPECT_EQ(urlSchemeForModuleControllerClassName(QString::fromLatin1(className)), QString::fromLatin1(scheme))
            << className;
}

// A screen's class name with the two things read off it: its path component and the class name of
// its module.
struct ScreenName {
    const char* className;
    const char* component;
    const char* module;
};

// The name is split at "ViewController". In "QXArchiveViewControllerIndex" the rest, "Index", is
// lower-cased to "index", and the front, "QXArchive", gets "ModuleController" added.
TEST(ClassNamesTest, ScreenComponentsAndModules)
{
    // The two results can be missing separately: "QXLifeViewController" has a module but an empty
    // component, "ViewControllerIndex" has a component but no module, and "QXLifeScreen" has no
    // split and so neither.
    const ScreenName cases[] = {
        {"QXArchiveViewControllerIndex", "index", "QXArchiveModuleController"},
        {"QXArchiveViewControllerConversations", "conversations", "QXArchiveModuleController"},
        {"QXArchiveViewControllerMessages", "messages", "QXArchiveModuleController"},
        {"QXChatsViewControllerChat", "chat", "QXChatsModuleController"},
        {"QXContactsViewControllerIndex", "index", "QXContactsModuleController"},
        {"QXEdiscViewControllerIndex", "index", "QXEdiscModuleController"},
        {"QXLifeViewControllerIndex", "index", "QXLifeModuleController"},
        {"QXLifeViewControllerEvent", "event", "QXLifeModuleController"},
        {"QXMailViewControllerIndex", "index", "QXMailModuleController"},
        {"QXRecentViewControllerIndex", "index", "QXRecentModuleController"},
        // Only the first "ViewController" splits the name.
        {"QXLifeViewControllerViewControllerX", "viewcontrollerx", "QXLifeModuleController"},
        {"QXLifeViewController", "", "QXLifeModuleController"},
        {"ViewControllerIndex", "index", ""},
        {"QXLifeScreen", "", ""},
    };
    for (const auto& [className, component, module] : cases) {
        const QString name = QString::fromLatin1(className);
        EXPECT_EQ(urlPathComponentForModuleViewControllerClassName(name), QString::fromLatin1(component)) << className;
        EXPECT_EQ(moduleControllerClassNameForModuleViewControllerClassName(name), QString::fromLatin1(module)) << className;
    }
}

// The same rule with the shorter suffix "Caller", giving the same schemes as the module
// controllers, so a caller's URL leads to the module of the same word.
TEST(ClassNamesTest, CallerSchemes)
{
    // "QXCaller" has no word between prefix and suffix and "Caller" has no prefix either; both
    // give an empty scheme and not a bare "qx-".
    const ModuleName cases[] = {
        {"QXChatsCaller", "qx-chats"},
        {"QXLifeCaller", "qx-life"},
        {"QXContactsCaller", "qx-contacts"},
        {"QXArchiveCaller", "qx-archive"},
        {"QXCaller", ""},
        {"Caller", ""},
        {"QXGameCenterCaller", "qx-gamecenter"},
    };
    for (const auto& [className, scheme] : cases)
        EXPECT_EQ(urlSchemeForCallerClassName(QString::fromLatin1(className)), QString::fromLatin1(scheme)) << className;
}

} // namespace
