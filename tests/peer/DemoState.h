#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace peer {

// What the demo keeps from one run to the next on the same data root: named sections, each the
// record of one part of the demo (the contact list, the recent chats, the feed, the answered
// notifications, the offers raised), and beside them a log for each record that only grows (the
// archive's texts): one JSON object a line, appended. The sections lie in "demo-state.json",
// except the large ones that change seldom (the contact list, the shared folders, the account's
// posts in the feed), each in a file of its own, so that what changes with every text is written
// without them. What one event of
// the demo changes is written once, when the event is over (or at the end of the run): the log's
// new lines first, then each file of sections that changed to a temporary file that then takes
// its place, so a run stopped at any moment leaves either the old file or the new, and never a
// record that points past its log: while a log cannot be written, the main record is not (the
// files of their own, which name nothing in a log, are written all the same). Each
// write is whole or none (a log's line too): one that fails (a full disc, a folder not writable
// for a moment) leaves its changes to be written again with the next change, or at the end of
// the run, a section of its own file in the main record meanwhile (marked as newer than what its
// own file still holds, so that a start takes it and not that older copy). The standard error hears once
// when the record starts failing and once when all of it is written again, however many writes
// fail in between.
// A missing or unreadable file starts afresh, with a line on the standard error; an unreadable one
// is first moved aside to "<its name>.bad" (the one of an earlier damage there goes), so that the
// next change does not overwrite it. A log's line that cannot be read is passed over alone.
class DemoState {
public:
    // `folder` holds the files; empty, nothing outlives this run.
    explicit DemoState(const QString& folder);
    // Writes what is still to be written.
    ~DemoState();
    DemoState(const DemoState&) = delete;
    DemoState& operator=(const DemoState&) = delete;

    QJsonValue section(const QString& name) const { return sections_.value(name); }
    void setSection(const QString& name, const QJsonValue& value);
    void removeSection(const QString& name);
    // A section that is a set of names, kept sorted so the file reads the same from run to run.
    QSet<QString> names(const QString& section) const;
    void setNames(const QString& section, const QSet<QString>& names);

    // The entries of a log as the file holds them, oldest first; `unreadable` counts the lines
    // passed over (a line cut short by a run that ended while writing it, or damage), which
    // `unreadableLines` gets as they are.
    QList<QJsonObject> logEntries(const QString& log, int* unreadable = nullptr, QList<QByteArray>* unreadableLines = nullptr) const;
    // One entry more at the log's end.
    void appendToLog(const QString& log, const QJsonObject& entry);
    // The same written at once, with what of the log waits before it, for what may be told only
    // once it is kept (a text acknowledged); whether it is on the disc. One that is not is
    // dropped (what it records is refused); what waited before it waits on.
    bool appendToLogNow(const QString& log, const QJsonObject& entry);
    // The log written again as `entries` (what is left once its texts are compacted); `setAside`,
    // lines of it that could not be read, go first to the end of "<the log's file>.bad" (while
    // that cannot be written, they stay at the log's start).
    void rewriteLog(const QString& log, const QList<QJsonObject>& entries, const QList<QByteArray>& setAside = {});

    // Writes at once what the events so far changed (done by itself when the event is over);
    // whether all of it is written. A file that fails holds back none of the others, but for
    // the main record, which waits for the logs it may name.
    bool flush();
    // Writes at once the file that holds `section` (and what it waits for); whether the section
    // as it is now is on the disc, for what may be told only once it is (a number handed out, a
    // shared folder accepted). A section of its own file that cannot be written is kept in the
    // main record meanwhile.
    bool keepNow(const QString& section);

private:
    struct Log {
        bool rewrite = false;
        QList<QJsonObject> entries; // all of them when rewritten, else those to append
        QList<QByteArray> setAside;
    };
    // The file a section lies in: "" for the main record, else the section's own.
    static QString fileKeyOf(const QString& section);
    QString pathOf(const QString& fileKey) const;
    QString logFile(const QString& log) const;
    // The sections of one file, or none when it is missing or cannot be read (then moved aside).
    std::optional<QJsonObject> readFile(const QString& fileKey) const;
    void changed(const QString& section);
    void queueFlush();
    bool writeFile(const QString& fileKey);
    // Each whether what it writes is on the disc (nothing to write: true).
    bool writeLogs();
    bool writeOwnFile(const QString& name);
    bool writeMainFile();
    bool writeLog(const QString& log, Log& pending);
    // A whole file replaced, or bytes at a file's end, all or nothing; whether they are written.
    bool saveWhole(const QString& path, const QByteArray& bytes);
    bool appendWhole(const QString& path, QByteArray bytes);
    // The standard error told when the record starts failing and when all of it is written
    // again; gives `written`.
    bool noteWrite(const QString& path, bool written, const QString& error);

    QString folder_;
    QJsonObject sections_;
    // The files whose sections changed since they were last written.
    QSet<QString> changedFiles_;
    // The sections of files of their own that the main record on disc holds too (one of an
    // earlier run, or one whose own file could not be written yet).
    QSet<QString> mainHolds_;
    // A mark of what each file of its own holds on the disc (none: no such file).
    QHash<QString, QString> ownMarks_;
    QHash<QString, Log> logs_;
    bool flushQueued_ = false;
    // The files whose last write failed (none: the record is written).
    QSet<QString> failing_;
    // The queued flush is posted to this object: it goes with the record.
    QObject flushContext_;
};

} // namespace peer
