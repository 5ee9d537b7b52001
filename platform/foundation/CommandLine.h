#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace fnd::commandLine {

// The value of a flag at `arguments[i]`, given as "--flag VALUE" or "--flag=VALUE" (`i` then
// steps past a separate value). An empty string when the flag stands without one: last, or
// followed by another flag, which is never taken for its value. Nullopt when `arguments[i]` is
// not this flag ("--flagging" is not "--flag").
std::optional<QString> flagValue(const QStringList& arguments, qsizetype& i, QLatin1String flag);

// The first of `flags` that stands without its value in `arguments`, or an empty string.
QString flagWithoutValue(const QStringList& arguments, std::initializer_list<QLatin1String> flags);

// The first setting named twice in `arguments`: the flag given first and the one that names it
// again, in either form. A setting is named by one flag or by any of its aliases (one inner list
// of `settings`). Nothing when each is named once at most.
std::optional<std::pair<QString, QString>> settingGivenTwice(
    const QStringList& arguments, std::initializer_list<std::initializer_list<QLatin1String>> settings);

} // namespace fnd::commandLine
