#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

namespace peer {

// What the demo keeps from one run to the next on the same data root: one JSON file of named
// sections, each the record of one part of the demo (the contact list, the recent chats, the
// feed, the answered notifications, the offers raised). Every change is written at once, to a
// temporary file that then takes the place of the last one, so a run stopped at any moment
// leaves either the old record or the new. A missing or unreadable file starts afresh, with a
// line on the standard error; an unreadable one is first moved aside to "demo-state.json.bad"
// (the one of an earlier damage there goes), so that the next change does not overwrite it.
class DemoState {
public:
    // `folder` holds the file; empty, nothing outlives this run.
    explicit DemoState(const QString& folder);

    QJsonValue section(const QString& name) const { return sections_.value(name); }
    void setSection(const QString& name, const QJsonValue& value);
    // A section that is a set of names, kept sorted so the file reads the same from run to run.
    QSet<QString> names(const QString& section) const;
    void setNames(const QString& section, const QSet<QString>& names);

private:
    QString file_;
    QJsonObject sections_;
};

} // namespace peer
