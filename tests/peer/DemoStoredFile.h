#pragma once

#include "tests/peer/web/WebBodySource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace peer {

// One file of the e-disc's kept bytes, named by their SHA-256, as this run knows it. Its bytes
// are checked against the name once a run: written by this run, or read whole once (again only
// when the file's size or time changed since). A download is read from the disk in pieces; the
// first of a run is checked on another thread as it goes out, its last piece waiting for the
// verdict, so that a kept file comes as fast as one uploaded in this run and bytes changed on
// the disk never arrive as a whole file.
class DemoStoredFile : public std::enable_shared_from_this<DemoStoredFile> {
public:
    DemoStoredFile(QString path, QString name, qint64 size);
    ~DemoStoredFile();
    DemoStoredFile(const DemoStoredFile&) = delete;
    DemoStoredFile& operator=(const DemoStoredFile&) = delete;

    const QString& name() const { return name_; }
    qint64 size() const { return size_; }
    // This run wrote these bytes: they are the name's as the file is now.
    void markChecked();
    // The bytes as a body in pieces; none when a small file is found changed at once.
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
    // `told` hears whether the bytes are the name's, once the check that is running (or one
    // started now) is over.
    void check(std::function<void(bool)> told);
    void checked(const Stamp& stamp, bool good);
    void sayChanged() const;

    QString path_;
    QString name_;
    qint64 size_;
    std::optional<Stamp> checked_;
    QList<std::function<void(bool)>> waiting_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace peer
