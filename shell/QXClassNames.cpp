/*
 * Derives URL schemes, path components and module controller names from class names by string work
 * alone, with no state. The two scheme functions share one rule and differ in the suffix and where
 * it is sought.
 */
#include "shell/QXClassNames.h"

namespace QXClassNames {

namespace {

const QString kViewController = QStringLiteral("ViewController");
const QString kModuleController = QStringLiteral("ModuleController");

} // namespace

QString schemeForClassName(const QString& className, const QString& suffix, bool suffixAtEnd)
{
    qsizetype firstLower = -1;
    for (qsizetype i = 0; i < className.size(); ++i) {
        if (className.at(i).isLower()) {
            firstLower = i;
            break;
        }
    }
    // The letter before the first lower-case one starts the word, so the prefix needs at
    // least one more letter before it.
    if (firstLower < 2)
        return {};
    // For "QXChatsModuleController" the first lower-case letter is at 3, so the word starts at 2;
    // the suffix is found at 7, which leaves "QX" and "Chats".
    const qsizetype wordStart = firstLower - 1;
    qsizetype wordEnd = -1;
    if (suffixAtEnd)
        wordEnd = className.size() - suffix.size();
    else
        wordEnd = className.indexOf(suffix, wordStart);
    // This also catches a suffix that indexOf did not find, since its -1 lies below the word
    // start.
    if (wordEnd <= wordStart)
        return {};
    return (className.left(wordStart) + QLatin1Char('-') + className.mid(wordStart, wordEnd - wordStart)).toLower();
}

QString urlSchemeForModuleControllerClassName(const QString& className)
{
    return schemeForClassName(className, kModuleController, false);
}

QString urlSchemeForCallerClassName(const QString& className)
{
    return schemeForClassName(className, QStringLiteral("Caller"), true);
}

QString urlPathComponentForModuleViewControllerClassName(const QString& className)
{
    const qsizetype at = className.indexOf(kViewController);
    if (at < 0)
        return {};
    return className.mid(at + kViewController.size()).toLower();
}

QString moduleControllerClassNameForModuleViewControllerClassName(const QString& className)
{
    const qsizetype at = className.indexOf(kViewController);
    if (at <= 0)
        return {};
    return className.left(at) + kModuleController;
}

} // namespace QXClassNames
