#pragma once

#include <QString>

// One of the two players of a five-in-a-row game, named by the game server's user name.
class TTTGamePlayer {
public:
    inline static const QString kX = QStringLiteral("X");
    inline static const QString kO = QStringLiteral("O");

    // Also sets the sign: "X" or "O".
    void setAmIX(bool amIX);
    bool amIX() const { return amIx_; }
    bool isMyTurn() const { return isMyTurn_; }
    void setIsMyTurn(bool myTurn) { isMyTurn_ = myTurn; }
    bool isWinner() const { return isWinner_; }
    void setIsWinner(bool winner) { isWinner_ = winner; }
    const QString& qx_id() const { return qxId_; }
    void setQx_id(const QString& id) { qxId_ = id; }
    const QString& sign() const { return sign_; }
    void setSign(const QString& sign) { sign_ = sign; }

private:
    bool amIx_ = false;
    QString qxId_;
    bool isMyTurn_ = false;
    bool isWinner_ = false;
    QString sign_;
};
