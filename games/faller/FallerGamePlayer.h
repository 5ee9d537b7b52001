#pragma once

#include <QString>
#include <QStringList>

// One player of the balloon game: number, nick, own word, the letters guessed in the other's
// word (hits and misses), turn and winner flags, and ten balloons by colour code ("0": burst).
class FallerGamePlayer {
public:
    static constexpr int kBalloonCount = 10;
    inline static const QString kBurst = QStringLiteral("0");

    FallerGamePlayer();

    const QString& qx_id() const { return qxId_; }
    void setQx_id(const QString& id) { qxId_ = id; }
    const QString& nick() const { return nick_; }
    void setNick(const QString& nick) { nick_ = nick; }
    const QString& playerWord() const { return playerWord_; }
    void setPlayerWord(const QString& word) { playerWord_ = word; }
    const QString& hitLet() const { return hitLet_; }
    void setHitLet(const QString& letters) { hitLet_ = letters; }
    const QString& misLet() const { return misLet_; }
    void setMisLet(const QString& letters) { misLet_ = letters; }
    bool isMyTurn() const { return isMyTurn_; }
    void setIsMyTurn(bool turn) { isMyTurn_ = turn; }
    bool isWinner() const { return isWinner_; }
    void setIsWinner(bool winner) { isWinner_ = winner; }

    int getBalloonsListCount() const { return int(listOfBalloons_.size()); }
    // Empty for an index outside the ten.
    QString getBalloonValueAtIndex(int index) const;
    void removeBallon(int index);
    // The first balloon not yet burst; 0 when all are (an index already burst).
    int shotBallon() const;
    void checkMyWin(const QString& winner);
    // A player whose number is not known yet matches nobody.
    bool checkMyTurn(const QString& number) const;

private:
    QString qxId_;
    QString nick_;
    QString playerWord_;
    QString hitLet_;
    QString misLet_;
    bool isMyTurn_ = false;
    bool isWinner_ = false;
    QStringList listOfBalloons_;
};
