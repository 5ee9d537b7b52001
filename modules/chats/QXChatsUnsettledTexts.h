#pragma once

#include <functional>
#include <memory>
#include <vector>

class QXChatsChat;
class QXChatsMessage;
namespace fnd {
class Timer;
}

// The session's own texts whose wait ended without a word from the server: not known yet until
// the archive's page of their chat tells, a late acknowledgement comes or the bound runs out.
// While any of a group still waits the archive is asked again, the pause doubling from
// kFirstRetry; what still waits kBound after it was sent is not delivered (a later archive page
// that holds it still makes it delivered). The bound is counted over the text's whole wait, from
// its sending, across every session and run it waited through. A text taken in with less of its
// bound left than the first pause (an earlier run's, after a restart) would reach it unasked: the
// archive is asked about it at once, and only the archive's answer for its chat (archiveAnswered)
// ends it. Each group's timer runs on the shared clock and stops with clear(), which the
// session's end calls, or with the owner. Main thread only.
class QXChatsUnsettledTexts {
public:
    static constexpr double kFirstRetry = 5;
    static constexpr double kBound = 120;
    using Texts = std::vector<std::shared_ptr<QXChatsMessage>>;

    // `askAgain` is given the group's texts that still wait, for the archive to be asked about
    // their chats; `endUndelivered` is given the texts that still wait when the bound runs out.
    QXChatsUnsettledTexts(std::weak_ptr<const void> owner, std::function<void(const Texts&)> askAgain,
                          std::function<void(const Texts&)> endUndelivered);
    ~QXChatsUnsettledTexts();
    QXChatsUnsettledTexts(const QXChatsUnsettledTexts&) = delete;
    QXChatsUnsettledTexts& operator=(const QXChatsUnsettledTexts&) = delete;

    // The texts begin a group of their own; one held already is not taken twice.
    void add(const Texts& texts);
    // Seconds on the shared clock until kBound has passed since the text was sent (0 once past).
    static double secondsLeftOfBound(const QXChatsMessage& text);
    // Whether kBound has passed since the text was sent.
    static bool isPastBound(const QXChatsMessage& text);
    bool contains(const QXChatsMessage& text) const;
    // Whether the text waits for the archive's answer for its chat before anything ends it.
    bool awaitsArchive(const QXChatsMessage& text) const;
    // The archive gave its latest page of the chat (settling what it holds first): a text of it
    // that awaited this answer, still waits and falls in the page's span is not delivered. One
    // older than the page goes on waiting for the chat's own pages, which reach further back.
    void archiveAnswered(const QXChatsChat& chat, const std::function<bool(const QXChatsMessage&)>& spans);
    void clear();

private:
    struct Group;
    void schedule(Group& group);
    void due(Group* group);
    static bool stillWaits(const QXChatsMessage& text);
    static bool holds(const Texts& texts, const QXChatsMessage& text);

    std::weak_ptr<const void> owner_;
    std::function<void(const Texts&)> askAgain_;
    std::function<void(const Texts&)> endUndelivered_;
    std::vector<std::unique_ptr<Group>> groups_;
    // The texts of the groups that only the archive's answer for their chat ends.
    Texts awaitingArchive_;
};
