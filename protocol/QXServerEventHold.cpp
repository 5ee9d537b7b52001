/*
 * Gives the receipt one release per hold, all through end(): true from finish(), false when an
 * unfinished hold is destroyed or assigned over.
 */
#include "protocol/QXServerEventHold.h"

#include "protocol/QXServerEventReceipt.h"

#include <utility>

QXServerEventHold::QXServerEventHold(std::shared_ptr<QXServerEventReceipt> receipt)
    : receipt_(std::move(receipt))
{
}

QXServerEventHold& QXServerEventHold::operator=(QXServerEventHold&& other) noexcept
{
    if (this != &other) {
        end(false);
        receipt_ = std::move(other.receipt_);
    }
    return *this;
}

QXServerEventHold::~QXServerEventHold()
{
    end(false);
}

void QXServerEventHold::finish()
{
    end(true);
}

void QXServerEventHold::end(bool written)
{
    // Emptying the hold first turns the destructor's call after finish() into a no-op.
    if (const auto receipt = std::exchange(receipt_, nullptr))
        receipt->release(written);
}
