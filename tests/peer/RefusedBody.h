#pragma once

#include "tests/peer/web/WebBodySink.h"
#include "tests/peer/web/WebReply.h"

#include <QByteArray>

#include <utility>

namespace peer {

// The body of a request refused at its head: the request is answered at once with the refusal
// decided there, and none of its body is kept, neither on the disk nor in memory.
class RefusedBody final : public WebBodySink {
public:
    explicit RefusedBody(WebReply refusal) : refusal_(std::move(refusal)) {}

    void write(const QByteArray&) override {}
    bool full() const override { return false; }
    void finish() override {}
    bool answeredAtHead() const override { return true; }

    const WebReply& refusal() const { return refusal_; }

private:
    WebReply refusal_;
};

} // namespace peer
