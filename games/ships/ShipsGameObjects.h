#pragma once

#include <QtGlobal>

// One ship: its slot code (10, 20, 30, 40) until it is placed or revealed, then its size.
class ShipsGameObjects {
public:
    static constexpr qint32 kNotOnSea = -1;

    explicit ShipsGameObjects(qint32 type = 10) : shipType_(type) {}
    static ShipsGameObjects initWithType(qint32 type) { return ShipsGameObjects(type); }

    bool isShipsSomewhere() const { return beginX_ != kNotOnSea; }

    qint32 shipType() const { return shipType_; }
    void setShipType(qint32 type) { shipType_ = type; }
    qint32 beginX() const { return beginX_; }
    void setBeginX(qint32 x) { beginX_ = x; }
    qint32 beginY() const { return beginY_; }
    void setBeginY(qint32 y) { beginY_ = y; }
    bool isVertical() const { return isVertical_; }
    void setIsVertical(bool vertical) { isVertical_ = vertical; }
    bool isSink() const { return isSink_; }
    void setIsSink(bool sink) { isSink_ = sink; }

    // The size of a placed or revealed ship (1 to 4); 0 while it is not.
    qint32 placedSize() const { return shipType_ >= 1 && shipType_ <= 4 ? shipType_ : 0; }

private:
    qint32 shipType_;
    qint32 beginX_ = kNotOnSea;
    qint32 beginY_ = 0;
    bool isVertical_ = false;
    bool isSink_ = false;
};
