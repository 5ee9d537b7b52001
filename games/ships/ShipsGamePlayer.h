#pragma once

#include <QString>
#include <QStringList>

#include <array>

// One player as the client knows him: his sea (indexed by column, then row) and his turn.
class ShipsGamePlayer {
public:
    static constexpr int kSea = 10;
    static constexpr qint32 kFleetCells = 20;
    using Sea = std::array<std::array<QString, kSea>, kSea>;

    ShipsGamePlayer();
    static ShipsGamePlayer init() { return ShipsGamePlayer(); }

    const Sea& getMyMap() const { return sea_; }
    // Sets one cell; a cell outside the sea changes nothing.
    void replaceMyMapAndYWithValue(int x, int y, const QString& value);
    // The value of a cell; empty outside the sea.
    QString cell(int x, int y) const;
    void cleanArray();
    void changeShips(qint32 delta) { shipsLeft_ += delta; }
    bool checkMyTurn(const QString& playerId);

    bool myLastMove() const { return myLastMove_; }
    void setMyLastMove(bool last) { myLastMove_ = last; }
    qint32 shipsLeft() const { return shipsLeft_; }
    void setShipsLeft(qint32 left) { shipsLeft_ = left; }
    qint32 aimY() const { return aimY_; }
    void setAimY(qint32 y) { aimY_ = y; }
    qint32 aimX() const { return aimX_; }
    void setAimX(qint32 x) { aimX_ = x; }
    bool isMyTurn() const { return isMyTurn_; }
    void setIsMyTurn(bool turn) { isMyTurn_ = turn; }
    const QString& qx_id() const { return qx_id_; }
    void setQx_id(const QString& id) { qx_id_ = id; }
    const QString& nick() const { return nick_; }
    void setNick(const QString& nick) { nick_ = nick; }

private:
    Sea sea_;
    bool myLastMove_ = false;
    qint32 shipsLeft_ = kFleetCells;
    qint32 aimY_ = -1;
    qint32 aimX_ = -1;
    bool isMyTurn_ = false;
    QString qx_id_;
    QString nick_;
};
