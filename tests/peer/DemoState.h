#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace peer {

// What the demo keeps from one run to the next on the same data root: one JSON file of named
// sections, each the record of one part of the demo (the contact list, the recent chats, the
// feed, the answered notifications, the offers raised), and beside it a log for each record that
// only grows (the archive's texts): one JSON object a line, appended. What one event of the demo
// changes is written once, when the event is over (or at the end of the run): the sections to
// a temporary file that then takes the place of the last one, so a run stopped at any moment
// leaves either the old record or the new, and the log's new lines at its end. A missing or
// unreadable file starts afresh, with a line on the standard error; an unreadable one is first
// moved aside to "demo-state.json.bad" (the one of an earlier damage there goes), so that the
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
    // passed over (a line cut short by a run that ended while writing it, or damage).
    QList<QJsonObject> logEntries(const QString& log, int* unreadable = nullptr) const;
    // One entry more at the log's end.
    void appendToLog(const QString& log, const QJsonObject& entry);
    // The log written again as `entries` (what is left once its texts are compacted).
    void rewriteLog(const QString& log, const QList<QJsonObject>& entries);

    // Writes at once what the events so far changed (done by itself when the event is over).
    void flush();

private:
    struct Log {
        bool rewrite = false;
        QList<QJsonObject> entries; // all of them when rewritten, else those to append
    };
    QString logFile(const QString& log) const;
    void changed();
    void writeSections();
    void writeLog(const QString& log, const Log& pending);

    QString folder_;
    QString file_;
    QJsonObject sections_;
    bool sectionsChanged_ = false;
    QHash<QString, Log> logs_;
    bool flushQueued_ = false;
    // The queued flush is posted to this object: it goes with the record.
    QObject flushContext_;
};

} // namespace peer
