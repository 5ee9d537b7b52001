#include "tests/peer/DemoState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaObject>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace peer {

namespace {

QByteArray lineOf(const QJsonObject& entry)
{
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

DemoState::DemoState(const QString& folder)
    : folder_(folder), file_(folder.isEmpty() ? QString() : folder + QStringLiteral("/demo-state.json"))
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

DemoState::~DemoState()
{
    flush();
}

void DemoState::setSection(const QString& name, const QJsonValue& value)
{
    if (sections_.value(name) == value)
        return;
    sections_.insert(name, value);
    sectionsChanged_ = true;
    changed();
}

void DemoState::removeSection(const QString& name)
{
    if (!sections_.contains(name))
        return;
    sections_.remove(name);
    sectionsChanged_ = true;
    changed();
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

QString DemoState::logFile(const QString& log) const
{
    return folder_ + QStringLiteral("/demo-state.") + log + QStringLiteral(".log");
}

QList<QJsonObject> DemoState::logEntries(const QString& log, int* unreadable) const
{
    QList<QJsonObject> entries;
    int passedOver = 0;
    if (QFile file(logFile(log)); !folder_.isEmpty() && file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject())
                entries.append(document.object());
            else
                ++passedOver;
        }
    }
    if (const auto pending = logs_.constFind(log); pending != logs_.cend()) {
        if (pending->rewrite)
            entries.clear();
        entries.append(pending->entries);
    }
    if (unreadable)
        *unreadable = passedOver;
    return entries;
}

void DemoState::appendToLog(const QString& log, const QJsonObject& entry)
{
    logs_[log].entries.append(entry);
    changed();
}

void DemoState::rewriteLog(const QString& log, const QList<QJsonObject>& entries)
{
    logs_[log] = Log{true, entries};
    changed();
}

void DemoState::changed()
{
    if (folder_.isEmpty()) {
        sectionsChanged_ = false;
        logs_.clear();
        return;
    }
    // An event of the demo often changes several records (a text: its id, the recent list, the
    // archive): they are written together once it is over.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(&flushContext_, [this] { flush(); }, Qt::QueuedConnection);
}

void DemoState::flush()
{
    flushQueued_ = false;
    if (sectionsChanged_)
        writeSections();
    sectionsChanged_ = false;
    for (auto it = logs_.cbegin(); it != logs_.cend(); ++it)
        writeLog(it.key(), it.value());
    logs_.clear();
}

void DemoState::writeSections()
{
    const QByteArray bytes = QJsonDocument(sections_).toJson(QJsonDocument::Indented);
    if (QSaveFile kept(file_); !kept.open(QIODevice::WriteOnly) || kept.write(bytes) < 0 || !kept.commit())
        std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(file_));
}

void DemoState::writeLog(const QString& log, const Log& pending)
{
    QByteArray bytes;
    for (const QJsonObject& entry : pending.entries)
        bytes += lineOf(entry);
    const QString path = logFile(log);
    if (pending.rewrite) {
        if (QSaveFile file(path); !file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
            std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(path));
        return;
    }
    // A line cut short by a run that ended while writing it stays a line of its own.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
        bytes.prepend('\n');
    if (file.write(bytes) < 0 || !file.flush())
        std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(path));
}

} // namespace peer
