#include "tests/peer/DemoStoredFile.h"

#include "tests/peer/Sha256Digest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace peer {

namespace {

// The file read in pieces; its last byte held back until the file is known to be the one named.
class StoredFileBody : public WebBodySource {
public:
    StoredFileBody(const QString& path, qint64 size) : file_(path), size_(size) { failed_ = !file_.open(QIODevice::ReadOnly); }

    qint64 size() const override { return size_; }
    QByteArray read(qint64 most) override
    {
        if (failed_)
            return {};
        const qint64 left = size_ - offset_;
        const qint64 count = std::min(most, good_ ? left : left - 1);
        if (count <= 0)
            return {};
        QByteArray piece = file_.read(count);
        if (piece.size() != count) {
            failed_ = true;
            return {};
        }
        offset_ += count;
        return piece;
    }
    bool failed() const override { return failed_; }

    void verdict(bool good)
    {
        good_ = good_ || good;
        failed_ = failed_ || !good;
        if (ready)
            ready();
    }

private:
    QFile file_;
    qint64 size_;
    qint64 offset_ = 0;
    bool good_ = false;
    bool failed_ = false;
};

} // namespace

DemoStoredFile::DemoStoredFile(QString path, QString name, qint64 size) : path_(std::move(path)), name_(std::move(name)), size_(size)
{
}

DemoStoredFile::~DemoStoredFile()
{
    cancelled_->store(true);
}

DemoStoredFile::Stamp DemoStoredFile::stampNow() const
{
    const QFileInfo info(path_);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool DemoStoredFile::checkedNow() const
{
    return checked_ && *checked_ == stampNow();
}

void DemoStoredFile::markChecked()
{
    checked_ = stampNow();
}

void DemoStoredFile::sayChanged() const
{
    std::fprintf(stderr, "qx-demo-server: %s is not the file it was (its bytes changed on disk)\n", qPrintable(path_));
}

std::shared_ptr<WebBodySource> DemoStoredFile::body()
{
    // A file that goes out in one piece is checked before its answer: a refusal (500) rather
    // than a connection closed short.
    if (!checkedNow() && size_ <= kCheckedBeforeAnswer && !readAll())
        return nullptr;
    auto body = std::make_shared<StoredFileBody>(path_, size_);
    if (checkedNow()) {
        body->verdict(true);
        return body;
    }
    const std::weak_ptr<StoredFileBody> weak = body;
    check([weak](bool good) {
        if (const auto waiting = weak.lock())
            waiting->verdict(good);
    });
    return body;
}

void DemoStoredFile::check(std::function<void(bool)> told)
{
    waiting_.append(std::move(told));
    if (waiting_.size() > 1)
        return;
    const Stamp stamp = stampNow();
    if (stamp.size != size_) {
        checked(stamp, false);
        return;
    }
    // Hundreds of megabytes take a second or more: read beside the demo's loop, which goes on
    // serving (this file's download too).
    const std::weak_ptr<DemoStoredFile> weak = weak_from_this();
    QThreadPool::globalInstance()->start([weak, path = path_, name = name_, cancelled = cancelled_, stamp] {
        const std::optional<QString> digest = Sha256Digest::hexOfFile(path, cancelled.get());
        if (cancelled->load())
            return;
        const bool good = digest == name;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, stamp, good] {
                if (const auto file = weak.lock())
                    file->checked(stamp, good);
            },
            Qt::QueuedConnection);
    });
}

void DemoStoredFile::checked(const Stamp& stamp, bool good)
{
    if (good) {
        checked_ = stamp;
    } else {
        checked_.reset();
        sayChanged();
    }
    for (const auto& told : std::exchange(waiting_, {}))
        told(good);
}

std::optional<QByteArray> DemoStoredFile::readAll()
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qx-demo-server: cannot read %s\n", qPrintable(path_));
        return std::nullopt;
    }
    const Stamp stamp = stampNow();
    QByteArray content = file.readAll();
    if (content.size() != size_ || (!(checked_ && *checked_ == stamp) && Sha256Digest::hexOf(content) != name_)) {
        sayChanged();
        return std::nullopt;
    }
    checked_ = stamp;
    // Bytes, even none: the file is there.
    if (content.isNull())
        content = QByteArray("");
    return content;
}

} // namespace peer
