#pragma once

#include "platform/ui/View.h"

namespace ui {
class TableView;
}

// What lies behind the contact rows, in the rows' own colour: a row sliding to its new place
// as the list re-sorts uncovers its former place, which shows this rather than the list's page
// below the last row. The table's background view: the table places it over what it shows,
// and it fills the part of that where rows are.
class QXContactRowsBackdrop : public ui::View {
public:
    explicit QXContactRowsBackdrop(ui::TableView* table);

    void setRowsColor(const ui::Color& color);
    void setFrame(const QRectF& frame) override;

private:
    ui::TableView* table_; // the table owns the backdrop as its background view
    ui::View* rows_;
};
