#include "tests/peer/DemoState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace peer {

DemoState::DemoState(const QString& folder) : file_(folder.isEmpty() ? QString() : folder + QStringLiteral("/demo-state.json"))
{
    if (file_.isEmpty())
        return;
    QFile kept(file_);
    if (!kept.exists()) {
        std::fprintf(stderr, "qx-demo-server: nothing kept in %s yet, the demo starts afresh\n", qPrintable(file_));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = kept.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(kept.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
        // The next change writes a fresh record: the damaged one stays beside it, for a look.
        kept.close();
        const QString aside = file_ + QStringLiteral(".bad");
        QFile::remove(aside);
        const bool keptAside = QFile::rename(file_, aside);
        std::fprintf(stderr, "qx-demo-server: %s cannot be read (%s), the demo starts afresh%s%s\n", qPrintable(file_),
                     error.error != QJsonParseError::NoError ? qPrintable(error.errorString()) : "not a record",
                     keptAside ? "; it is kept as " : "", keptAside ? qPrintable(aside) : "");
        return;
    }
    sections_ = document.object();
}

void DemoState::setSection(const QString& name, const QJsonValue& value)
{
    if (sections_.value(name) == value)
        return;
    sections_.insert(name, value);
    if (file_.isEmpty())
        return;
    const QByteArray bytes = QJsonDocument(sections_).toJson(QJsonDocument::Indented);
    if (QSaveFile kept(file_); !kept.open(QIODevice::WriteOnly) || kept.write(bytes) < 0 || !kept.commit())
        std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(file_));
}

QSet<QString> DemoState::names(const QString& section) const
{
    QSet<QString> out;
    for (const QJsonValue& name : sections_.value(section).toArray())
        if (name.isString())
            out.insert(name.toString());
    return out;
}

void DemoState::setNames(const QString& section, const QSet<QString>& names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    setSection(section, QJsonArray::fromStringList(sorted));
}

} // namespace peer
