/*
 * Writes one upload's body to a temporary copy on a thread of its own and digests it on the way.
 * The main thread puts pieces into a queue in Shared and the writer takes them out, both under its
 * mutex; the condition variable wakes the writer for a piece, the end of the body or a
 * cancellation. The writer's result comes back as a call queued to the main thread's event loop,
 * where delivered() shows it to the keeper and then answers whoever waits.
 */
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
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace peer {

// What the main thread and the writer share; the main thread alone sets and reads `owner` and
// `writer`.
struct DemoUploadStore::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> waiting;
    qint64 waitingBytes = 0;
    bool finished = false;
    bool cancelled = false;
    DemoUploadStore* owner = nullptr;
    // Why there is no writer (its thread could not be started); empty while there is one.
    QString noWriter;
};

namespace {

QString describe(const char* step, const QString& path, int code)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(code)));
}

// write() may take only part of the bytes: of 100 it may take 60, and the next turn goes on with
// the 40 left. A call interrupted by a signal is simply made again.
bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of nothing sets no errno, so one is given here for describe() to put into
            // words.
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

std::thread DemoUploadStore::startThread(std::function<void()> run)
{
    return std::thread(std::move(run));
}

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

void DemoUploadStore::writeAway(const std::shared_ptr<Shared>& shared, const QString& folder)
{
    Outcome outcome;
    QByteArray copy = QFile::encodeName(folder) + "/.upload.XXXXXX";
    // mkostemp() puts the name it chose over the X's in `copy` itself, so `copy` is the real path
    // from here on.
    int fd = ::mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0)
        outcome.error = describe("cannot write into", folder, errno);
    // The copy goes, and its room on the disk with it, as soon as it cannot be kept.
    const auto drop = [&] {
        if (fd < 0)
            return;
        ::close(fd);
        ::unlink(copy.constData());
        fd = -1;
    };
    Sha256Digest digest;
    for (;;) {
        QByteArray piece;
        bool madeRoom = false;
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->cancelled || shared->finished || !shared->waiting.empty(); });
            if (shared->cancelled) {
                lock.unlock();
                drop();
                return;
            }
            // Woken with an empty queue and no cancellation, the body is finished: pieces queued
            // before finish() are still written first.
            if (shared->waiting.empty())
                break;
            piece = std::move(shared->waiting.front());
            shared->waiting.pop_front();
            // Room is told only by the piece that brings the queue from full to below
            // kMostWaiting: with 5 MiB waiting, a piece of 2 MiB leaves 3 and leads to ready(),
            // while the next one does not.
            madeRoom = shared->waitingBytes >= kMostWaiting;
            shared->waitingBytes -= piece.size();
            madeRoom = madeRoom && shared->waitingBytes < kMostWaiting;
        }
        if (madeRoom)
            tellMainThread(shared, [weak = std::weak_ptr(shared)] {
                if (const auto shared = weak.lock(); shared && shared->owner && shared->owner->ready)
                    shared->owner->ready();
            });
        outcome.size += piece.size();
        // After an error the pieces are still taken and counted but thrown away, so that the queue
        // empties and a sender held back by full() can go on to the end of the body.
        if (!outcome.error.isEmpty())
            continue;
        if (!writeAll(fd, piece)) {
            outcome.error = describe("cannot write", QFile::decodeName(copy), errno);
            drop();
        } else {
            digest.add(piece);
        }
    }
    if (fd >= 0 && ::fsync(fd) != 0)
        outcome.error = describe("cannot flush", QFile::decodeName(copy), errno);
    // close() runs even after a failed flush, to free the descriptor, and the first error is the
    // one reported.
    if (fd >= 0 && ::close(fd) != 0 && outcome.error.isEmpty())
        outcome.error = describe("cannot close", QFile::decodeName(copy), errno);
    if (fd >= 0 && outcome.error.isEmpty()) {
        outcome.copy = QFile::decodeName(copy);
        outcome.name = digest.hex();
    } else if (fd >= 0) {
        ::unlink(copy.constData());
    }
    // A store dropped meanwhile keeps nothing.
    const bool told = tellMainThread(shared, [shared, outcome] {
        if (shared->owner)
            shared->owner->delivered(outcome);
        else if (!outcome.copy.isEmpty())
            QFile::remove(outcome.copy);
    });
    if (!told && !outcome.copy.isEmpty())
        ::unlink(copy.constData());
}

bool DemoUploadStore::tellMainThread(const std::shared_ptr<Shared>& shared, std::function<void()> call)
{
    // Under the lock the store's end takes: once it has ended, no call is posted any more, so
    // none reaches a program that is ending after it.
    const std::lock_guard lock(shared->mutex);
    if (shared->cancelled)
        return false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    return true;
}

DemoUploadStore::DemoUploadStore(const QString& folder, Kept kept, const StartThread& start)
    : shared_(std::make_shared<Shared>()), kept_(std::move(kept))
{
    shared_->owner = this;
    try {
        // Nobody waits for the writer: a store dropped tells it to end, and it ends on its own.
        start([shared = shared_, folder] { writeAway(shared, folder); }).detach();
    } catch (const std::system_error& error) {
        shared_->noWriter = QStringLiteral("cannot start a thread to store an upload: %1").arg(QString::fromLocal8Bit(error.what()));
    }
}

DemoUploadStore::~DemoUploadStore()
{
    {
        // With `cancelled` set under the mutex, the writer either sees it and removes its copy, or
        // has already posted its result, which then finds no owner and removes the copy.
        const std::lock_guard lock(shared_->mutex);
        shared_->cancelled = true;
        shared_->owner = nullptr;
        shared_->waiting.clear();
    }
    shared_->changed.notify_one();
}

void DemoUploadStore::write(const QByteArray& piece)
{
    // Without a writer nobody would empty the queue, so pieces are dropped here and the store
    // never gets full; finish() reports the reason.
    if (piece.isEmpty() || !shared_->noWriter.isEmpty())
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
    if (!shared_->noWriter.isEmpty()) {
        Outcome outcome;
        outcome.error = shared_->noWriter;
        onMainThread(shared_, [outcome](DemoUploadStore& store) { store.delivered(outcome); });
        return;
    }
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->finished = true;
    }
    shared_->changed.notify_one();
}

void DemoUploadStore::whenStored(EdiscService::Stored done)
{
    // Before delivery `done` is kept for delivered() to call; after it, it is called here at once.
    // When the keeper gave nothing, it is never called.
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
    // A copy the keeper did not name is not kept.
    if (!outcome.copy.isEmpty())
        QFile::remove(outcome.copy);
    if (done && stored_)
        done(*stored_);
}

} // namespace peer
