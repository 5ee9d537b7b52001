#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QXContextMutable;

namespace ui {
class ViewController;
} // namespace ui

// A page's notification without a named recipient: the user chooses the recipients on a screen
// that needs the contact list's cells, so the shell knows it only through the maker the
// application registers at start-up.
class QXNotificationRecipientsPicker {
public:
    // The page's call as the picker needs it.
    struct Prompt {
        QString message;
        QString clientId;
        std::optional<qint64> limit; // none: no limit
        QString uri;
    };
    // Answers the page's pending call with a status (0 sent, 1 cancelled).
    using Respond = std::function<void(qint32 status)>;
    using Maker = std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<QXContextMutable>& context,
                                                                    const Prompt& prompt, Respond respond)>;

    static void setMaker(Maker maker);
    // A new picker from the maker; null without one.
    static std::shared_ptr<ui::ViewController> make(const std::shared_ptr<QXContextMutable>& context, const Prompt& prompt,
                                                    Respond respond);
};
