#pragma once

#include "tests/peer/EdiscService.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace peer {

// One upload's bytes written, as they come, into a file of the demo's e-disc, on a thread of its
// own: the demo serves on while they are written, digested and brought to the disk. They go into
// an unfinished copy beside the kept files (a name no kept file has, which the next start takes
// away if this run cannot); once whole and synced, the copy goes to the keeper on the main thread,
// which names it by its SHA-256 or lets it go. A store dropped before that (the body cut short, or
// refused) leaves no file, and nobody waits for its thread: it ends on its own. A write that
// fails (a full disk) gives the copy's room back at once, not once the rest of the body came.
class DemoUploadStore : public EdiscService::UploadStore {
public:
    // What the thread made of the body: its copy, whole and synced, and the name its bytes are
    // kept under; or why there is none.
    struct Outcome {
        QString copy;
        QString name;
        QString error;
        qint64 size = 0;
    };
    // `kept` is told on the main thread and gives the stored bytes (null: not kept), or nothing
    // when nobody is to be told any longer (the demo is ending); a copy it did not name goes.
    using Kept = std::function<std::optional<std::shared_ptr<const EdiscService::StoredBytes>>(const Outcome& outcome)>;
    // Starts the writer's thread; one that cannot be started (a task limit) throws
    // std::system_error, and the upload is refused.
    using StartThread = std::function<std::thread(std::function<void()> run)>;
    static std::thread startThread(std::function<void()> run);
    DemoUploadStore(const QString& folder, Kept kept, const StartThread& start = startThread);
    ~DemoUploadStore() override;
    DemoUploadStore(const DemoUploadStore&) = delete;
    DemoUploadStore& operator=(const DemoUploadStore&) = delete;

    void write(const QByteArray& piece) override;
    bool full() const override;
    void finish() override;
    void whenStored(EdiscService::Stored done) override;

    // Bytes taken and not yet written that make the store full: what it holds at most, beside
    // the piece being written.
    static constexpr qint64 kMostWaiting = 4 << 20;

private:
    struct Shared;
    // Runs `call` on the main thread with the store, when the store is still there then.
    static void onMainThread(const std::weak_ptr<Shared>& weak, std::function<void(DemoUploadStore&)> call);
    // From the writer's thread: `call` runs on the main thread later, unless the store has ended
    // (false).
    static bool tellMainThread(const std::shared_ptr<Shared>& shared, std::function<void()> call);
    // The writer's work, on its thread.
    static void writeAway(const std::shared_ptr<Shared>& shared, const QString& folder);
    void delivered(const Outcome& outcome);

    std::shared_ptr<Shared> shared_;
    Kept kept_;
    EdiscService::Stored done_;
    bool delivered_ = false;
    // What the keeper made of the body once delivered; nothing when nobody is to be told.
    std::optional<std::shared_ptr<const EdiscService::StoredBytes>> stored_;
};

} // namespace peer
