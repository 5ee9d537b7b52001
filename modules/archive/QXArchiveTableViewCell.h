#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class QXThemeManager;

// A row of the archive's interlocutor and conversation lists. It draws its own separators: a
// top line (the lighter top-line colour, except on the first row) and a bottom line, each one
// content-scale wide.
class QXArchiveTableViewCell : public ui::TableViewCell {
public:
    QXArchiveTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw);
    std::shared_ptr<QXThemeManager> themeManager() const;
    // The colour of the line along the top edge: the first row has none of its own, so its top
    // edge repeats the bottom line.
    ui::Color topLineColor() const;

    void drawRect(const QRectF& rect) override;

private:
    bool drawTopLine_ = false;
};
