/*
 * Takes the place of the poker screen at the end of the link: each callback adds one line of text
 * to a shared list, in order of arrival. A line opens with a fixed word and then carries the
 * arguments, with JSON objects written compactly so that a test can cut the word off and parse the
 * rest again. No callback calls the link or changes anything but the list.
 */
#pragma once

#include "games/poker/PokerGameNetworkDelegate.h"

#include <QJsonDocument>
#include <QStringList>

// Writes down, in words, what the poker link hands its screen.
class PokerRecordingLayer : public PokerGameNetworkDelegate {
public:
    QStringList calls;

    // QJsonDocument holds only an object or an array, so the other kinds are written by hand.
    // Booleans have no branch and read "null".
    static QString json(const QJsonValue& value)
    {
        if (value.isObject())
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        if (value.isString())
            return u'"' + value.toString() + u'"';
        if (value.isDouble())
            return QString::number(value.toDouble());
        return value.isUndefined() ? QStringLiteral("undefined") : QStringLiteral("null");
    }

    void goBackToIM() override { calls << QStringLiteral("back"); }
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void showDialogPopUp(const QSet<QString>& buttons) override
    {
        // A set has no fixed order, so the names are sorted to keep the line comparable: {"b",
        // "a"} reads "popup a,b".
        QStringList sorted(buttons.begin(), buttons.end());
        sorted.sort();
        calls << QStringLiteral("popup ") + sorted.join(u',');
    }
    void reactOnPopUp(const QString& response) override { calls << QStringLiteral("react ") + response; }
    void sendLGIfOK() override { calls << QStringLiteral("sendLGIfOK"); }
    void showStartGameButton(bool) override { calls << QStringLiteral("start button"); }
    void gameStarted(const QString& dealerId) override { calls << QStringLiteral("started ") + dealerId; }
    void parseResults(const QJsonObject& result) override { calls << QStringLiteral("results ") + json(result); }
    void parseFailMoveOfPlayer(const QJsonValue& errorCode) override { calls << QStringLiteral("fail ") + json(errorCode); }
    void parseMoveOfPlayerAndPlayerAndChips(const QString& move, const QString& playerId, const QJsonValue& chips) override
    {
        calls << QStringLiteral("move %1 %2 %3").arg(move, playerId, json(chips));
    }
    void parseTurnOfPlayer(const QJsonObject& turn) override { calls << QStringLiteral("turn ") + json(turn); }
    void loginFailed() override { calls << QStringLiteral("login failed"); }
};
