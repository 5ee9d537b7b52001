#pragma once

#include "games/core/GameNetworkManager.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>

class FallerGameNetworkDelegate;

// The balloon word game's link (game 14): the secret word and the guessed letters go out, and
// each reply of the server becomes one call on the screen (FallerGameNetworkDelegate).
class FallerGameNetwork : public GameNetworkManager {
public:
    inline static const QString kSetup = QStringLiteral("SETUP");
    inline static const QString kGuess = QStringLiteral("GUESS");
    inline static const QString kIllegalCharactersCode = QStringLiteral("1040");
    inline static const QString kIllegalCharactersError = QStringLiteral("Text contains illegal characters.");
    inline static const QString kIllegalCharactersText = QStringLiteral("Słowo zawiera niedozwolone znaki");

    // Trims white space at both ends; the screen has made the word capitals.
    void sendWordForSetup(const QString& word);
    void guessLetter(const QString& letter);

    // The move message exactly as the server reads it (a blank after the move name's comma,
    // the room id quoted, the data escaped as a JSON string).
    static QString moveText(const QString& move, const QString& data, const QString& extension, int room);
    // player1 and player2 of a "bs" list: a null first element is no player1; the second counts
    // only when the list has exactly two elements.
    static std::pair<QJsonObject, QJsonObject> entriesFromList(const QJsonValue& list);
    // How the screen compares numbers and names: text as is, an integer in decimal; anything
    // else (missing, null) is empty.
    static QString textOf(const QJsonValue& value);

    // The game's own replies ("t", "rs", "mvKO"; the reply's "o") as calls on the screen.
    static void handOverReply(const QJsonObject& o, FallerGameNetworkDelegate& delegate);

    void handleExtensionResponse(const QJsonObject& data) override;
    void handleLogout(bool success) override;
    bool adoptsGameProtocol(GameNetworkDelegate& delegate) const override;

private:
    void sendMove(const QString& move, const QString& data);
};
