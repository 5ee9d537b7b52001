#pragma once

#include <QHash>
#include <QString>

namespace fnd {

// The user-visible texts in the user's language. Every text is its own key (the Polish text,
// or a few English ones); a key the table lacks is shown as it is, so a missing entry never
// hides a message.
//
// The table is a UTF-8 file of entries
//     "key" = "value";
// with // and /* */ comments and blank space anywhere between tokens. Inside quotes a
// backslash escapes \" \\ \n \t \r and \uXXXX (a surrogate pair takes two \u escapes); any
// other escape, an unterminated string or comment, a missing "=" or ";", or text that is not
// valid UTF-8 makes the whole file unreadable, and a table that fails to load keeps nothing.
// A key given twice keeps its last value.
class StringTable {
public:
    StringTable() = default;

    // Reads the file at `path` (a resource path ":/…" works too). False, with a reason in
    // `error` when given, when the file cannot be read or parsed; the table is then empty.
    bool loadFile(const QString& path, QString* error = nullptr);
    // The same from text already in memory.
    bool loadData(const QByteArray& utf8, QString* error = nullptr);

    // The value for `key`, or `key` itself when the table has none.
    QString lookup(const QString& key) const;
    bool contains(const QString& key) const { return entries_.contains(key); }
    qsizetype size() const { return entries_.size(); }

    // The application's table, read once from the bundled resource.
    static const StringTable& main();

private:
    QHash<QString, QString> entries_;
};

// The text to show for `key` from the application's table (the key itself when missing).
QString localizedString(const QString& key);

} // namespace fnd
