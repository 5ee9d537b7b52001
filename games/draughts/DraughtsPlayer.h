#pragma once

#include <QString>
#include <QStringList>

// One of the two players: its pieces as the server writes them (its own orientation) and what
// the screen shows of it.
class DraughtsPlayer {
public:
    static constexpr int kPiecesAtStart = 12;

    void initBoard(const QStringList& pieces) { pieces_ = pieces; }
    QStringList& getMapObject() { return pieces_; }
    const QStringList& pieces() const { return pieces_; }

    QString qx_id() const { return qxId_; }
    void setQx_id(const QString& id) { qxId_ = id; }
    bool isMyTurn() const { return isMyTurn_; }
    void setIsMyTurn(bool myTurn) { isMyTurn_ = myTurn; }
    bool amIWhite() const { return amIWhite_; }
    void setAmIWhite(bool white) { amIWhite_ = white; }
    qint32 draughtsLeft() const { return draughtsLeft_; }
    void setDraughtsLeft(qint32 left) { draughtsLeft_ = left; }
    QString nick() const { return nick_; }
    void setNick(const QString& nick) { nick_ = nick; }

private:
    QStringList pieces_;
    QString qxId_;
    bool isMyTurn_ = false;
    bool amIWhite_ = false;
    qint32 draughtsLeft_ = 0;
    QString nick_;
};
