#pragma once

#include <QLocale>
#include <QString>

namespace fnd {

// The client speaks Polish whatever the system's language: its own texts are written in it, so
// the names it picks from multilingual data, its dates and the toolkit's own dialogs follow.
QLocale applicationLocale();
// The two-letter code of applicationLocale() ("pl"), as multilingual data names its languages.
QString applicationLanguageCode();

// Makes applicationLocale() the default locale and installs the toolkit's translations into it
// (file dialogs, text-field menus), once per process; needs the application object. Answers
// whether the toolkit's translations were found (the texts stay in English without them).
bool installApplicationLanguage();

} // namespace fnd
