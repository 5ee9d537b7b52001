#pragma once

#include <QByteArray>
#include <QList>

namespace peer {

// Zip archives made by hand for the fixtures, so that tests can also send archives no sound
// tool makes (names that climb out of a folder, entries that unpack far beyond their size).
class ZipBuilder {
public:
    // Stored as is, or deflated.
    ZipBuilder& add(const QByteArray& name, const QByteArray& data, bool deflate = false);
    // A symbolic link to `target`, as a Unix zip tool stores one.
    ZipBuilder& addLink(const QByteArray& name, const QByteArray& target);
    QByteArray build() const;

private:
    struct Entry {
        QByteArray name;
        QByteArray data;
        bool deflate = false;
        bool link = false;
    };
    QList<Entry> entries_;
};

} // namespace peer
