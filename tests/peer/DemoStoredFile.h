#pragma once

#include "tests/peer/web/WebBodySource.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace peer {

// One file of the e-disc's kept bytes, named by their SHA-256, as this run knows it. Read whole,
// its bytes are checked against the name once a run (written by this run, or read once: again
// only when the file's size or time changed since). A download is read from the disk in pieces,
// each added to a digest as it goes out, its last piece held until the digest is the name: bytes
// changed on the disk (before the download or during it) never arrive as the whole file, and the
// standard error says so.
class DemoStoredFile : public std::enable_shared_from_this<DemoStoredFile> {
public:
    DemoStoredFile(QString path, QString name, qint64 size);
    DemoStoredFile(const DemoStoredFile&) = delete;
    DemoStoredFile& operator=(const DemoStoredFile&) = delete;

    const QString& name() const { return name_; }
    qint64 size() const { return size_; }
    // This run wrote these bytes: they are the name's as the file is now.
    void markChecked();
    // The bytes as a body in pieces (failing at its end when they are not the name's); none when
    // a small file is found changed at once.
    std::shared_ptr<WebBodySource> body();

    static constexpr qint64 kCheckedBeforeAnswer = 1 << 20;
    // The bytes whole; none when they cannot be read or are not the name's.
    std::optional<QByteArray> readAll();

private:
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;
    bool checkedNow() const;
    void sayChanged() const;

    QString path_;
    QString name_;
    qint64 size_;
    std::optional<Stamp> checked_;
};

} // namespace peer
