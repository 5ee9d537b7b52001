// The bound on the answers the server owes the logged-in connection.
#include "protocol/QXClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"

#include <QTimer>

#include <utility>

void QXClient::awaitAnswer(qint32 sequenceNumber)
{
    // A text may be given on any thread; its answer is counted on the main thread, where it
    // arrives (after this, since the text is written after it is given).
    if (!fnd::isMainThread()) {
        fnd::dispatchMain([weak = weak_from_this(), sequenceNumber] {
            if (const auto self = weak.lock())
                self->awaitAnswer(sequenceNumber);
        });
        return;
    }
    // Sent while no connection stands, the packet is lost: nothing is owed for it.
    if (!isLoggedIn_)
        return;
    awaitedAnswers_.insert(sequenceNumber);
    if (!answerTimer_)
        startAnswerTimer();
}

void QXClient::awaitContactListAnswer()
{
    if (!fnd::isMainThread()) {
        fnd::dispatchMain([weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->awaitContactListAnswer();
        });
        return;
    }
    if (!isLoggedIn_)
        return;
    ++contactListsAwaited_;
    if (!answerTimer_)
        startAnswerTimer();
}

void QXClient::answered(qint32 sequenceNumber)
{
    if (awaitedAnswers_.erase(sequenceNumber) > 0)
        answerArrived();
}

void QXClient::contactListAnswered()
{
    // Each list sent is answered once, in order (an answer may make an observer send the list
    // again before it is counted).
    if (contactListsAwaited_ > 0) {
        --contactListsAwaited_;
        answerArrived();
    }
}

void QXClient::answerArrived()
{
    ++answerProgress_;
    // The server answers: what it still owes has the whole bound again from now.
    if (answerTimer_) {
        answerTimer_->invalidate();
        answerTimer_.reset();
    }
    if (!awaitedAnswers_.empty() || contactListsAwaited_ > 0)
        startAnswerTimer();
}

void QXClient::startAnswerTimer()
{
    answerTimer_ = fnd::Timer::scheduled(fnd::seconds(kAnswerTimeout), false, shared_from_this(), &QXClient::QX_onAnswerTimer);
}

void QXClient::forgetAwaitedAnswers()
{
    ++answerProgress_;
    if (!awaitedAnswers_.empty()) {
        // Heard from the event loop, as a drop is: the end may come from inside an observer's call.
        fnd::dispatchMain([weak = weak_from_this(), lost = std::exchange(awaitedAnswers_, {})] {
            for (const qint32 sequenceNumber : lost)
                if (const auto self = weak.lock())
                    self->multicastDelegate_->invoke(&QXClientDelegate::clientDidLoseAnswerWithSequenceNumber, *self,
                                                     sequenceNumber);
        });
    }
    contactListsAwaited_ = 0;
    if (answerTimer_) {
        answerTimer_->invalidate();
        answerTimer_.reset();
    }
}

void QXClient::QX_onAnswerTimer(fnd::Timer& timer)
{
    if (answerTimer_.get() != &timer)
        return;
    answerTimer_.reset();
    if ((awaitedAnswers_.empty() && contactListsAwaited_ == 0) || !isLoggedIn_)
        return forgetAwaitedAnswers();
    // The bound runs on the shared clock, which may leap ahead of the connection (a machine
    // waking from sleep, a test's clock): what the server sent before the bound ran out may
    // still wait to be read. The verdict waits a moment of real time for it; any answer
    // meanwhile shows a server that answers.
    const quint64 progress = answerProgress_;
    QTimer::singleShot(kAnswerReadGrace, [weak = weak_from_this(), progress] {
        const auto self = weak.lock();
        if (!self || self->answerProgress_ != progress || !self->isLoggedIn_)
            return;
        qCInfo(lcQXNet) << "The IM server left" << self->awaitedAnswers_.size() << "texts or creations"
                        << (self->contactListsAwaited_ > 0 ? "and the contact list" : "") << "unanswered for"
                        << kAnswerTimeout << "s; the connection counts as lost";
        self->forgetAwaitedAnswers();
        self->qxNetwork_->closeForWantOfAnswer();
    });
}
