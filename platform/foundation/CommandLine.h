#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace fnd::commandLine {

// The value of a flag at `arguments[i]`, given as "--flag VALUE" or "--flag=VALUE" (`i` then
// steps past a separate value). An empty string when the flag stands without one: last, or
// followed by another flag, which is never taken for its value. Nullopt when `arguments[i]` is
// not this flag ("--flagging" is not "--flag").
std::optional<QString> flagValue(const QStringList& arguments, qsizetype& i, QLatin1String flag);

// The first of `flags` that stands without its value in `arguments`, or an empty string.
QString flagWithoutValue(const QStringList& arguments, std::initializer_list<QLatin1String> flags);

} // namespace fnd::commandLine
