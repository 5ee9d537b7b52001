#include "tests/peer/DemoUploadStore.h"

#include "tests/peer/Sha256Digest.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace peer {

// What the main thread and the writer share; the main thread alone sets and reads `owner`.
struct DemoUploadStore::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> waiting;
    qint64 waitingBytes = 0;
    bool finished = false;
    bool cancelled = false;
    DemoUploadStore* owner = nullptr;
};

namespace {

QString describe(const char* step, const QString& path, int code)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(code)));
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

void DemoUploadStore::onMainThread(const std::weak_ptr<Shared>& weak, std::function<void(DemoUploadStore&)> call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, call = std::move(call)] {
            if (const auto shared = weak.lock(); shared && shared->owner)
                call(*shared->owner);
        },
        Qt::QueuedConnection);
}

DemoUploadStore::DemoUploadStore(const QString& folder, Kept kept) : shared_(std::make_shared<Shared>()), kept_(std::move(kept))
{
    shared_->owner = this;
    writer_ = std::thread([shared = shared_, folder] {
        Outcome outcome;
        QByteArray copy = QFile::encodeName(folder) + "/.upload.XXXXXX";
        const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
        if (fd < 0)
            outcome.error = describe("cannot write into", folder, errno);
        Sha256Digest digest;
        bool cancelled = false;
        for (;;) {
            QByteArray piece;
            bool madeRoom = false;
            {
                std::unique_lock lock(shared->mutex);
                shared->changed.wait(lock, [&] { return shared->cancelled || shared->finished || !shared->waiting.empty(); });
                if (shared->cancelled) {
                    cancelled = true;
                    break;
                }
                if (shared->waiting.empty())
                    break;
                piece = std::move(shared->waiting.front());
                shared->waiting.pop_front();
                madeRoom = shared->waitingBytes >= kMostWaiting;
                shared->waitingBytes -= piece.size();
                madeRoom = madeRoom && shared->waitingBytes < kMostWaiting;
            }
            if (madeRoom)
                onMainThread(shared, [](DemoUploadStore& store) {
                    if (store.ready)
                        store.ready();
                });
            outcome.size += piece.size();
            if (!outcome.error.isEmpty())
                continue;
            if (!writeAll(fd, piece))
                outcome.error = describe("cannot write", QFile::decodeName(copy), errno);
            else
                digest.add(piece);
        }
        if (fd >= 0 && outcome.error.isEmpty() && !cancelled && ::fsync(fd) != 0)
            outcome.error = describe("cannot flush", QFile::decodeName(copy), errno);
        if (fd >= 0 && ::close(fd) != 0 && outcome.error.isEmpty())
            outcome.error = describe("cannot close", QFile::decodeName(copy), errno);
        if (fd >= 0 && outcome.error.isEmpty() && !cancelled) {
            const QString name = digest.hex();
            const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + name);
            // A store dropped meanwhile keeps nothing: its copy goes, not under a name.
            std::unique_lock lock(shared->mutex);
            cancelled = shared->cancelled;
            if (!cancelled && ::rename(copy.constData(), target.constData()) != 0)
                outcome.error = describe("cannot name", QFile::decodeName(target), errno);
            else if (!cancelled)
                outcome.name = name;
        }
        if (fd >= 0 && outcome.name.isEmpty())
            ::unlink(copy.constData());
        if (cancelled)
            return;
        // The renamed file's entry reaches the disk with its folder.
        if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        onMainThread(shared, [outcome](DemoUploadStore& store) { store.delivered(outcome); });
    });
}

DemoUploadStore::~DemoUploadStore()
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
        shared_->owner = nullptr;
    }
    shared_->changed.notify_one();
    writer_.join();
}

void DemoUploadStore::write(const QByteArray& piece)
{
    if (piece.isEmpty())
        return;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->waiting.push_back(piece);
        shared_->waitingBytes += piece.size();
    }
    shared_->changed.notify_one();
}

bool DemoUploadStore::full() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->waitingBytes >= kMostWaiting;
}

void DemoUploadStore::finish()
{
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->finished = true;
    }
    shared_->changed.notify_one();
}

void DemoUploadStore::whenStored(EdiscService::Stored done)
{
    if (!delivered_)
        done_ = std::move(done);
    else if (stored_)
        done(*stored_);
}

void DemoUploadStore::delivered(const Outcome& outcome)
{
    // Whoever waits may hold this store: it may go with the call, which comes last.
    EdiscService::Stored done = std::exchange(done_, nullptr);
    delivered_ = true;
    stored_ = kept_(outcome);
    if (done && stored_)
        done(*stored_);
}

} // namespace peer
