#pragma once

class QXLifeTableViewCell;

// Taps in a feed row; every operation optional.
class QXLifeTableViewCellDelegate {
public:
    virtual ~QXLifeTableViewCellDelegate() = default;
    virtual void commentsButtonPressedInTableViewCell(QXLifeTableViewCell*) {}
    virtual void previewPressedInTableViewCell(QXLifeTableViewCell*) {}
    virtual void accessoryButtonPressedInTableViewCell(QXLifeTableViewCell*) {}
};
