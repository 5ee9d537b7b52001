#include "tests/peer/DemoStoredFile.h"

#include "tests/peer/Sha256Digest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace peer {

namespace {

// The file read in pieces, each added to its digest; the last piece handed out only once the
// bytes read are those the name says: else the body fails, and the connection ends short of its
// length.
class StoredFileBody : public WebBodySource {
public:
    StoredFileBody(const QString& path, QString name, qint64 size, std::function<void(bool)> told)
        : file_(path), name_(std::move(name)), size_(size), told_(std::move(told))
    {
        failed_ = !file_.open(QIODevice::ReadOnly);
    }

    qint64 size() const override { return size_; }
    QByteArray read(qint64 most) override
    {
        const qint64 count = std::min(most, size_ - offset_);
        if (failed_ || count <= 0)
            return {};
        QByteArray piece = file_.read(count);
        if (piece.size() != count) {
            failed_ = true;
            return {};
        }
        digest_.add(piece);
        offset_ += count;
        if (offset_ == size_) {
            const bool good = digest_.hex() == name_;
            told_(good);
            if (!good) {
                failed_ = true;
                return {};
            }
        }
        return piece;
    }
    bool failed() const override { return failed_; }

private:
    QFile file_;
    QString name_;
    qint64 size_;
    std::function<void(bool)> told_;
    Sha256Digest digest_;
    qint64 offset_ = 0;
    bool failed_ = false;
};

} // namespace

DemoStoredFile::DemoStoredFile(QString path, QString name, qint64 size) : path_(std::move(path)), name_(std::move(name)), size_(size)
{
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
    const std::weak_ptr<DemoStoredFile> weak = weak_from_this();
    return std::make_shared<StoredFileBody>(path_, name_, size_, [weak, stamp = stampNow()](bool good) {
        const auto file = weak.lock();
        if (!file)
            return;
        if (!good) {
            file->checked_.reset();
            file->sayChanged();
        } else if (file->stampNow() == stamp) {
            file->checked_ = stamp;
        }
    });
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
