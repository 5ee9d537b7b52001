/*
 * Finds flags and their values in an argument list by plain text matching. Both checks start at
 * index 1, past the program name, and stop at the first problem. They rely on flagValue() to move
 * the index over a separate value, so that value is not read as a flag in turn.
 */
#include "platform/foundation/CommandLine.h"

#include <vector>

namespace fnd::commandLine {

std::optional<QString> flagValue(const QStringList& arguments, qsizetype& i, QLatin1String flag)
{
    const QString& argument = arguments[i];
    if (argument == flag) {
        // Only a leading "--" marks the next argument as a flag, so "-5" is taken as a value.
        if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
            return arguments[++i];
        return QString();
    }
    if (argument.size() > flag.size() && argument.startsWith(flag) && argument[flag.size()] == QLatin1Char('='))
        return argument.mid(flag.size() + 1);
    return std::nullopt;
}

QString flagWithoutValue(const QStringList& arguments, std::initializer_list<QLatin1String> flags)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const QLatin1String flag : flags) {
            if (const auto value = flagValue(arguments, i, flag)) {
                // "--flag=" and an empty separate argument count as missing values too.
                if (value->isEmpty())
                    return flag;
                // The index may now stand on the value, which must not be matched against the
                // remaining flags.
                break;
            }
        }
    }
    return {};
}

std::optional<std::pair<QString, QString>> settingGivenTwice(
    const QStringList& arguments, std::initializer_list<std::initializer_list<QLatin1String>> settings)
{
    // The flag that named each setting first, empty while none has.
    std::vector<QString> named(settings.size());
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        std::size_t setting = 0;
        for (const auto& aliases : settings) {
            bool matched = false;
            for (const QLatin1String flag : aliases) {
                if (flagValue(arguments, i, flag)) {
                    if (!named[setting].isEmpty())
                        return std::pair(named[setting], QString(flag));
                    named[setting] = flag;
                    matched = true;
                    break;
                }
            }
            if (matched)
                break;
            ++setting;
        }
    }
    return std::nullopt;
}

} // namespace fnd::commandLine
