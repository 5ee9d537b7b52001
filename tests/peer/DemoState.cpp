#include "tests/peer/DemoState.h"

#include "platform/foundation/WholeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace peer {

namespace {

// The sections that are large and change seldom: each in a file of its own. The feed's posts of
// the account grow to thousands over the years, and the main record is written again at every
// start and every minute of the feed's activity.
const QStringList kOwnFileSections = {QStringLiteral("contacts"), QStringLiteral("acceptedShares"), QStringLiteral("life")};

// In the main record, beside sections it holds for their own files: what each own file held
// then, which the main record's copy is newer than.
const QString kSuperseded = QStringLiteral("supersededOwnFiles");

// A section's value as a short mark, to tell one copy of it from another.
QString markOf(const QJsonValue& value)
{
    const QByteArray bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray lineOf(const QJsonObject& entry)
{
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

DemoState::DemoState(const QString& folder) : folder_(folder)
{
    if (folder_.isEmpty())
        return;
    if (const auto kept = readFile(QString()))
        sections_ = *kept;
    const QJsonObject superseded = sections_.take(kSuperseded).toObject();
    for (const QString& name : kOwnFileSections) {
        const bool inMain = sections_.contains(name);
        if (inMain)
            mainHolds_.insert(name);
        const auto own = readFile(name);
        if (own && own->contains(name))
            ownMarks_.insert(name, markOf(own->value(name)));
        // The own file's copy is the newer (the main record drops its copy once the own file is
        // written: a run stopped between the two leaves both), but for one the main record holds
        // because that very copy could not be replaced.
        const bool mainIsNewer = inMain && superseded.value(name).toString() == ownMarks_.value(name);
        if (own && own->contains(name) && !mainIsNewer) {
            sections_.insert(name, own->value(name));
            if (inMain)
                changedFiles_.insert(QString());
        } else if (inMain) {
            changedFiles_.insert(name);
        }
    }
    if (!changedFiles_.isEmpty())
        queueFlush();
}

DemoState::~DemoState()
{
    flush();
}

QString DemoState::fileKeyOf(const QString& section)
{
    return kOwnFileSections.contains(section) ? section : QString();
}

QString DemoState::pathOf(const QString& fileKey) const
{
    return folder_ + (fileKey.isEmpty() ? QStringLiteral("/demo-state.json") : QStringLiteral("/demo-state.%1.json").arg(fileKey));
}

std::optional<QJsonObject> DemoState::readFile(const QString& fileKey) const
{
    const QString path = pathOf(fileKey);
    QFile kept(path);
    if (!kept.exists()) {
        if (fileKey.isEmpty())
            std::fprintf(stderr, "qx-demo-server: nothing kept in %s yet, the demo starts afresh\n", qPrintable(path));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = kept.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(kept.readAll(), &error) : QJsonDocument();
    if (document.isObject())
        return document.object();
    // The next change writes a fresh file: the damaged one stays beside it, for a look.
    kept.close();
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    const bool keptAside = QFile::rename(path, aside);
    std::fprintf(stderr, "qx-demo-server: %s cannot be read (%s), %s starts afresh%s%s\n", qPrintable(path),
                 error.error != QJsonParseError::NoError ? qPrintable(error.errorString()) : "not a record",
                 fileKey.isEmpty() ? "the demo" : qPrintable(QStringLiteral("its part of the record (%1)").arg(fileKey)),
                 keptAside ? "; it is kept as " : "", keptAside ? qPrintable(aside) : "");
    return std::nullopt;
}

void DemoState::setSection(const QString& name, const QJsonValue& value)
{
    if (sections_.value(name) == value)
        return;
    sections_.insert(name, value);
    changed(name);
}

void DemoState::removeSection(const QString& name)
{
    if (!sections_.contains(name))
        return;
    sections_.remove(name);
    changed(name);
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

QList<QJsonObject> DemoState::logEntries(const QString& log, int* unreadable, QList<QByteArray>* unreadableLines) const
{
    QList<QJsonObject> entries;
    int passedOver = 0;
    if (QFile file(logFile(log)); !folder_.isEmpty() && file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject()) {
                entries.append(document.object());
            } else {
                ++passedOver;
                if (unreadableLines)
                    unreadableLines->append(line);
            }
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
    if (folder_.isEmpty())
        return;
    logs_[log].entries.append(entry);
    queueFlush();
}

bool DemoState::appendToLogNow(const QString& log, const QJsonObject& entry)
{
    if (folder_.isEmpty())
        return true;
    Log& pending = logs_[log];
    pending.entries.append(entry);
    if (writeLog(log, pending)) {
        logs_.remove(log);
        return true;
    }
    pending.entries.removeLast();
    if (!pending.rewrite && pending.entries.isEmpty() && pending.setAside.isEmpty())
        logs_.remove(log);
    return false;
}

void DemoState::rewriteLog(const QString& log, const QList<QJsonObject>& entries, const QList<QByteArray>& setAside)
{
    if (folder_.isEmpty())
        return;
    Log& pending = logs_[log];
    pending.rewrite = true;
    pending.entries = entries;
    pending.setAside += setAside;
    queueFlush();
}

void DemoState::changed(const QString& section)
{
    if (folder_.isEmpty())
        return;
    changedFiles_.insert(fileKeyOf(section));
    queueFlush();
}

void DemoState::queueFlush()
{
    // An event of the demo often changes several records (a text: its id, the recent list, the
    // archive): they are written together once it is over.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(&flushContext_, [this] { flush(); }, Qt::QueuedConnection);
}

bool DemoState::flush()
{
    flushQueued_ = false;
    if (folder_.isEmpty())
        return true;
    // The own files first: the main record drops its copy of a section only once the section's
    // own file is written.
    bool all = true;
    for (const QString& name : kOwnFileSections)
        all = writeOwnFile(name) && all;
    // The logs before the main record: it may name what they hold (the ids past its texts), so
    // it is not written while a log is behind.
    return writeLogs() && writeMainFile() && all;
}

bool DemoState::keepNow(const QString& section)
{
    if (folder_.isEmpty())
        return true;
    const QString own = fileKeyOf(section);
    if (!own.isEmpty() && writeOwnFile(own))
        return true;
    return writeLogs() && writeMainFile();
}

bool DemoState::writeLogs()
{
    bool all = true;
    for (auto it = logs_.begin(); it != logs_.end();) {
        if (writeLog(it.key(), it.value())) {
            it = logs_.erase(it);
        } else {
            all = false;
            ++it;
        }
    }
    return all;
}

bool DemoState::writeOwnFile(const QString& name)
{
    if (!changedFiles_.contains(name))
        return true;
    if (!writeFile(name)) {
        // The main record holds the section meanwhile: it is kept all the same.
        changedFiles_.insert(QString());
        return false;
    }
    changedFiles_.remove(name);
    if (mainHolds_.contains(name)) {
        changedFiles_.insert(QString());
        queueFlush();
    }
    return true;
}

bool DemoState::writeMainFile()
{
    if (!changedFiles_.contains(QString()))
        return true;
    if (!writeFile(QString()))
        return false;
    changedFiles_.remove(QString());
    return true;
}

bool DemoState::writeFile(const QString& fileKey)
{
    QJsonObject content;
    QSet<QString> holds;
    if (fileKey.isEmpty()) {
        for (auto it = sections_.constBegin(); it != sections_.constEnd(); ++it) {
            const QString own = fileKeyOf(it.key());
            // A section whose own file is not written yet stays here meanwhile.
            if (!own.isEmpty() && !changedFiles_.contains(own))
                continue;
            content.insert(it.key(), it.value());
            if (!own.isEmpty())
                holds.insert(own);
        }
    } else if (sections_.contains(fileKey)) {
        content.insert(fileKey, sections_.value(fileKey));
    }
    if (fileKey.isEmpty() && !holds.isEmpty()) {
        QJsonObject marks;
        for (const QString& own : holds)
            marks.insert(own, ownMarks_.value(own));
        content.insert(kSuperseded, marks);
    }
    if (!saveWhole(pathOf(fileKey), QJsonDocument(content).toJson(QJsonDocument::Compact)))
        return false;
    if (fileKey.isEmpty())
        mainHolds_ = holds;
    else if (content.contains(fileKey))
        ownMarks_.insert(fileKey, markOf(content.value(fileKey)));
    else
        ownMarks_.remove(fileKey);
    return true;
}

bool DemoState::saveWhole(const QString& path, const QByteArray& bytes)
{
    QString error;
    return noteWrite(path, fnd::WholeFile::write(path, bytes, &error), error);
}

bool DemoState::appendWhole(const QString& path, QByteArray bytes)
{
    // A line cut short by a run that ended while writing it stays a line of its own.
    if (QFile file(path); file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
        bytes.prepend('\n');
    QString error;
    return noteWrite(path, fnd::WholeFile::append(path, bytes, &error), error);
}

bool DemoState::noteWrite(const QString& path, bool written, const QString& error)
{
    // A full disc fails every write until room comes back: one line when the record starts
    // failing and one when all of it is written again, not one for each text refused meanwhile.
    if (written && failing_.remove(path) && failing_.isEmpty())
        std::fprintf(stderr, "qx-demo-server: the demo's record is written again\n");
    if (!written && failing_.isEmpty())
        std::fprintf(stderr, "qx-demo-server: %s; until the demo's record can be written, what needs it is refused (texts, "
                             "conferences, e-disc tickets and links) and the rest waits\n",
                     qPrintable(error));
    if (!written)
        failing_.insert(path);
    return written;
}

bool DemoState::writeLog(const QString& log, Log& pending)
{
    const QString path = logFile(log);
    QByteArray bytes;
    if (!pending.setAside.isEmpty()) {
        QByteArray lines;
        for (const QByteArray& line : pending.setAside)
            lines += line + '\n';
        // Lines that cannot be read leave the log once they are kept beside it; while that
        // cannot be written they stay in it, passed over again at the next start, and the
        // texts reach the log all the same.
        if (appendWhole(path + QStringLiteral(".bad"), lines))
            pending.setAside.clear();
        else
            bytes = lines;
    }
    for (const QJsonObject& entry : pending.entries)
        bytes += lineOf(entry);
    if (!(pending.rewrite ? saveWhole(path, bytes) : appendWhole(path, bytes)))
        return false;
    // Lines that could not be set aside are kept all the same, in the log.
    if (!pending.setAside.isEmpty())
        noteWrite(path + QStringLiteral(".bad"), true, {});
    pending.setAside.clear();
    return true;
}

} // namespace peer
