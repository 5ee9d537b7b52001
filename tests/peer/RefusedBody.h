#pragma once

#include "tests/peer/web/WebBodySink.h"
#include "tests/peer/web/WebReply.h"

#include <QByteArray>

#include <utility>

namespace peer {

// The body of a request refused at its head: read as it comes and kept nowhere, neither on the
// disk nor in memory, and the request then answered with the refusal decided at its head.
class RefusedBody final : public WebBodySink {
public:
    explicit RefusedBody(WebReply refusal) : refusal_(std::move(refusal)) {}

    void write(const QByteArray&) override {}
    bool full() const override { return false; }
    void finish() override {}

    const WebReply& refusal() const { return refusal_; }

private:
    WebReply refusal_;
};

} // namespace peer
