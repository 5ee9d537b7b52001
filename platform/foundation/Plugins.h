#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace fnd {

// The client's plugins: code that only some screens use (the web engine, the sound output),
// built apart so that a process maps it, and the system libraries it pulls in, at its first
// use instead of at start. A plugin uses Qt alone, never the project's libraries, of which
// it would carry copies beside the executable's own.
namespace plugins {

// Where plugin `name` (its target's name) is looked for, first to last: beside the installed
// executable, then in the build tree.
QStringList candidates(const QString& name);

// The root object of plugin `name`, loaded on the first call and kept for the life of the
// process (the same object on every call); null, with the reasons in `error`, when no
// candidate loads. Main thread only.
QObject* load(const QString& name, QString* error = nullptr);

} // namespace plugins
} // namespace fnd
