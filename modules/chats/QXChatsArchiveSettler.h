#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QXArchiveAPI;
class QXChatsChat;
class QXChatsMessage;
class QXContextMutable;

// Asks the online archive for the latest page of chats whose own texts are not known yet, one
// chat at a time on one request, and settles the texts the page holds copies of (delivered, in
// their own rows, kept at once). A chat already asked for or on its way is not asked twice.
// Made and held in a std::shared_ptr by the session's owner, who clears it as the session ends:
// nothing asked for then is asked or settled any more. Main thread only.
class QXChatsArchiveSettler : public QXArchiveAPIDelegate, public std::enable_shared_from_this<QXChatsArchiveSettler> {
public:
    using Texts = std::vector<std::shared_ptr<QXChatsMessage>>;

    // Whether a page that came would hold the server's copy of a text of its chat.
    using Spans = std::function<bool(const QXChatsMessage&)>;
    // `settled` is told of the texts a page settled, after they are saved; `answered` then of
    // the chat whose page came (whatever it settled) and what the page spans.
    QXChatsArchiveSettler(std::weak_ptr<QXContextMutable> context, std::function<void(const Texts&)> settled,
                          std::function<void(const QXChatsChat&, const Spans&)> answered);
    ~QXChatsArchiveSettler() override;
    QXChatsArchiveSettler(const QXChatsArchiveSettler&) = delete;
    QXChatsArchiveSettler& operator=(const QXChatsArchiveSettler&) = delete;

    void ask(const std::shared_ptr<QXChatsChat>& chat);
    void clear();

    void AOLDataReceived() override;
    void AOLDataNotReceived() override;
    void AOLRequestEndedWithSession() override;

private:
    void askNext();

    std::weak_ptr<QXContextMutable> context_;
    std::function<void(const Texts&)> settled_;
    std::function<void(const QXChatsChat&, const Spans&)> answered_;
    std::shared_ptr<QXArchiveAPI> archive_;
    std::shared_ptr<QXChatsChat> asked_;
    std::deque<std::shared_ptr<QXChatsChat>> queued_;
};
