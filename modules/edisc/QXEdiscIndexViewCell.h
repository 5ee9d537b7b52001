#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class QXCellLinesView;
class QXEdiscManager;
class QXThemeManager;

namespace ui {
class Button;
class Event;
class Label;
class TableView;
} // namespace ui

// One row of the e-disc file list: icon, name, then date and size on the second line, and a
// menu button on entries that can be acted on.
class QXEdiscIndexViewCell : public ui::TableViewCell {
public:
    enum Tag : int { NameTag = 26209, IconTag = 26210, SizeTag = 26211, DateTag = 26212 };

    QXEdiscIndexViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    // Fills the row for a file entry; the manager gives the icons, the folder mode and the
    // current folder.
    void configureWithDictIconProvider(const QVariantMap& entry, QXEdiscManager& iconProvider);
    // Once when the row is made: a folder row has no second line, a file row shows "-" until filled.
    void configure(bool folderRow);

    ui::TableView* parentTableView() const { return parentTableView_; }
    void setParentTableView(ui::TableView* table) { parentTableView_ = table; }
    QXCellLinesView* cellLinesView() const { return cellLinesView_; }
    ui::Label* dateLabel() const { return dateLabel_; }

    QString name();
    void setName(const QString& name);
    QString size();
    void setSize(const QString& size);
    QString date() const;
    void setDate(const QString& date);
    ui::Image icon();
    void setIcon(const ui::Image& icon);
    void setCached(bool cached);
    std::shared_ptr<QXThemeManager> themeManager() const;

    void setHighlightedAnimated(bool highlighted, bool animated) override;
    void setSelectedAnimated(bool selected, bool animated) override;
    void layoutSubviews() override;
    // Tells the table's delegate about the row under the touch, as a standard accessory would.
    void accessoryButtonTappedWithEvent(ui::Button* button, ui::Event* event);

private:
    void setMenuButtonVisible(bool visible);
    // Every colour of the row from the active theme: a reused row may have been made under the
    // other one.
    void applyTheme();

    QPointer<ui::TableView> parentTableView_;
    QXCellLinesView* cellLinesView_ = nullptr;
    ui::Label* dateLabel_ = nullptr;
    bool cached_ = true;
};
