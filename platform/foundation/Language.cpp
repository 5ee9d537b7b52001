/*
 * Fixes the client's language to Polish and applies it process-wide: the default locale is set
 * first, and stays set even when the toolkit's translations are not found.
 */
#include "platform/foundation/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace fnd {

QLocale applicationLocale()
{
    return QLocale(QLocale::Polish, QLocale::Poland);
}

QString applicationLanguageCode()
{
    // name() gives "pl_PL", and the part before the underscore is "pl".
    return applicationLocale().name().section(u'_', 0, 0);
}

bool installApplicationLanguage()
{
    // A failed first attempt is remembered too; later calls do not try again.
    static const bool installed = [] {
        QLocale::setDefault(applicationLocale());
        // Owned by the application object, which outlives every dialog.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(applicationLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return false;
        }
        QCoreApplication::installTranslator(translator);
        return true;
    }();
    return installed;
}

} // namespace fnd
