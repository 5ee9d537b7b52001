/*
 * Turns the callbacks of the invitations client into lines of text that tests can count and
 * compare. Every override formats its arguments and passes the line to note(), which appends it to
 * heard and then runs onHeard if one is set.
 */
#pragma once

#include "modules/contacts/card/QXInvitationsAPIDelegate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace invitations_test {

// Writes down every answer of the invitations client, one line each.
class RecordingInvitationsDelegate : public QXInvitationsAPIDelegate {
public:
    void inviteToContactsFinishedSuccessfully() override { note(QStringLiteral("contacts ok")); }
    void inviteToContactsFinishedWithError(const QString& error) override { note(QStringLiteral("contacts error ") + error); }
    void inviteToGameFinishedSuccessfully() override { note(QStringLiteral("game ok")); }
    void inviteToGameAlreadySend() override { note(QStringLiteral("game already")); }
    void inviteToGameFinishedWithError(const QString& error) override { note(QStringLiteral("game error ") + error); }
    void inviteStatusChangedSuccessfully() override { note(QStringLiteral("status ok")); }
    void inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString& error, const QVariant& code,
                                                                 int responseCode) override
    {
        // The first arg() fills %1 and %2 in one pass, the second fills %3. A code without text
        // leaves its field empty, so two spaces stand between the error and the response code.
        note(QStringLiteral("status error %1 %2 %3").arg(error, code.toString()).arg(responseCode));
    }
    void inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                      const std::optional<QString>& message) override
    {
        // An absent list reads "[nil]", an empty one "[]", and the buttons A and B "[A|B]".
        note(QStringLiteral("buttons [%1] %2")
                     .arg(buttons ? buttons->join(u'|') : QStringLiteral("nil"), message.value_or(QStringLiteral("nil"))));
    }
    void inviteButtonsReceivedWithError(const QString& error) override { note(QStringLiteral("buttons error ") + error); }

    QStringList heard;
    // Runs at each answer, inside the callback.
    std::function<void()> onHeard;

private:
    void note(const QString& line)
    {
        // The line is appended before the hook runs, so a hook that reads heard finds the current
        // answer in it.
        heard << line;
        if (onHeard)
            onHeard();
    }
};

} // namespace invitations_test
