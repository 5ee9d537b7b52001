#pragma once

#include <memory>

class QXServerEventReceipt;

// One handler's part in a server event's acknowledgement (QXServerEventReceipt): finished once
// its write is done, or given up (destroyed unfinished), which leaves the event unacknowledged.
// Moved, never copied: each hold has one owner. An empty hold stands for no event.
class QXServerEventHold {
public:
    QXServerEventHold() = default;
    explicit QXServerEventHold(std::shared_ptr<QXServerEventReceipt> receipt);
    QXServerEventHold(QXServerEventHold&& other) noexcept = default;
    QXServerEventHold& operator=(QXServerEventHold&& other) noexcept;
    QXServerEventHold(const QXServerEventHold&) = delete;
    QXServerEventHold& operator=(const QXServerEventHold&) = delete;
    ~QXServerEventHold();

    explicit operator bool() const { return receipt_ != nullptr; }
    // The write this hold stood for is done.
    void finish();

private:
    void end(bool written);

    std::shared_ptr<QXServerEventReceipt> receipt_;
};
