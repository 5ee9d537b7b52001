#pragma once

#include "tests/peer/EdiscService.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace peer {

// One upload's bytes written, as they come, into a file of the demo's e-disc named by their
// SHA-256, on a thread of its own: the demo serves on while they are written, digested and
// brought to the disk. They go into an unfinished copy beside the kept files (a name no kept
// file has, which the next start takes away if this run cannot), renamed to their name once
// whole and synced. A store dropped before that (the body cut short, or refused) leaves no file.
class DemoUploadStore : public EdiscService::UploadStore {
public:
    // What the thread made of the body: its file's name, or why there is none.
    struct Outcome {
        QString name;
        QString error;
        qint64 size = 0;
    };
    // `kept` is told on the main thread and gives the stored bytes (null: not kept), or nothing
    // when nobody is to be told any longer (the demo is ending).
    using Kept = std::function<std::optional<std::shared_ptr<const EdiscService::StoredBytes>>(const Outcome& outcome)>;
    DemoUploadStore(const QString& folder, Kept kept);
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
    void delivered(const Outcome& outcome);

    std::shared_ptr<Shared> shared_;
    std::thread writer_;
    Kept kept_;
    EdiscService::Stored done_;
    bool delivered_ = false;
    // What the keeper made of the body once delivered; nothing when nobody is to be told.
    std::optional<std::shared_ptr<const EdiscService::StoredBytes>> stored_;
};

} // namespace peer
