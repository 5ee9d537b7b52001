#pragma once

#include <QString>

// Module schemes, screen path components and caller schemes are all read off class names, so
// a module, its screens and its caller agree without any table. Each answer is empty when the
// name does not have the expected shape; callers treat an empty answer as "no such name".
namespace QXClassNames {

// Prefix and word around the first lower-case letter at position i: the prefix is the first
// i-1 characters, the word runs from i-1 up to where `suffix` begins (its first occurrence
// from there on, or, with `suffixAtEnd`, the name's last suffix-length characters). The
// answer is prefix "-" word, lower-cased; empty when the prefix or the word is empty.
QString schemeForClassName(const QString& className, const QString& suffix, bool suffixAtEnd);

// "QXChatsModuleController" → "qx-chats", "QXGameCenterModuleController" → "qx-gamecenter".
QString urlSchemeForModuleControllerClassName(const QString& className);
// "QXChatsCaller" → "qx-chats"; "QXCaller" → "" (no middle).
QString urlSchemeForCallerClassName(const QString& className);
// "QXChatsViewControllerChat" → "chat": what follows the first "ViewController", lower-cased.
QString urlPathComponentForModuleViewControllerClassName(const QString& className);
// "QXLifeViewControllerEvent" → "QXLifeModuleController": what precedes the first
// "ViewController", followed by "ModuleController".
QString moduleControllerClassNameForModuleViewControllerClassName(const QString& className);

} // namespace QXClassNames
