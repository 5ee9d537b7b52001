#pragma once

#include "platform/ui/Appearance.h"
#include "platform/ui/TableViewTypes.h"
#include "platform/ui/View.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

// One row of a table: a content view holding the style's labels and image, an optional
// accessory at the right, a background and a selected background, and the edit control and
// delete button that editing shows. Reused by identifier: prepareForReuse runs before a cell
// is handed out again.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse();

    // A row is told apart by what it shows: its table's identity of the row, or else the texts
    // it shows (a cell showing none by itself).
    QString shownItem() const override;
    // The texts the cell shows now, with its kind of cell; empty when it shows none.
    QString shownTexts() const;
    // The identity of the row the cell was made to show: the data source's, or else the texts it
    // was made with (none when it shows none).
    QVariant rowIdentity() const { return rowIdentity_; }
    // What a cell showing the row of that identity shows, as shownItem tells it.
    static QString shownItemOfRow(const QVariant& identity);
    void setRowIdentity(const QVariant& identity) { rowIdentity_ = identity; }

    View* contentView() const { return contentView_; }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    View* backgroundView() const { return backgroundView_; }
    void setBackgroundView(View* view);
    View* selectedBackgroundView();
    void setSelectedBackgroundView(View* view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return stateMask_ & TableViewCellStateShowingDeleteConfirmationMask; }
    // The table announces editing states; the default shows the edit control and the delete
    // button for them.
    virtual void willTransitionToState(unsigned state);
    virtual void didTransitionToState(unsigned state);

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    View* accessoryView() const { return accessoryView_; }
    void setAccessoryView(View* view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type);

    qsizetype indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(qsizetype level) { indentationLevel_ = level; setNeedsLayout(); }
    qreal indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(qreal width) { indentationWidth_ = width; setNeedsLayout(); }
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool indent) { shouldIndentWhileEditing_ = indent; setNeedsLayout(); }

    // The colours of the application's appearance this row shows (Appearance).
    const Appearance& appearance() const { return appearance_; }
    // Moves the colours still at the standard look's values to the current appearance; its
    // table calls it whenever it shows the row.
    void followAppearance();

    // The table this cell is shown in, if any.
    TableView* tableView() const;
    // The delete button and edit control of the editing states (made on first use).
    Button* deleteConfirmationButton();
    Button* editControl();

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

private:
    friend class TableView;
    enum class GroupPosition { Single, Top, Middle, Bottom };
    void updateSelectionAppearance();
    void updateAccessory();
    void setTableAppearance(TableViewStyle style, TableViewCellSeparatorStyle separator, const Color& separatorColor,
                            GroupPosition position);
    void setDeleteTitle(const QString& title);
    void setEditingStyle(TableViewCellEditingStyle style) { editingStyle_ = style; }

    TableViewCellStyle style_;
    QString reuseIdentifier_;
    QVariant rowIdentity_;
    View* contentView_ = nullptr;
    Label* textLabel_ = nullptr;
    Label* detailTextLabel_ = nullptr;
    ImageView* imageView_ = nullptr;
    View* backgroundView_ = nullptr;
    View* selectedBackgroundView_ = nullptr;
    View* accessoryView_ = nullptr;
    View* standardAccessory_ = nullptr;
    Button* deleteButton_ = nullptr;
    Button* editControl_ = nullptr;
    QString deleteTitle_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::Delete;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    unsigned stateMask_ = TableViewCellStateDefaultMask;
    qsizetype indentationLevel_ = 0;
    qreal indentationWidth_ = 10;
    bool shouldIndentWhileEditing_ = true;
    TableViewStyle tableStyle_ = TableViewStyle::Plain;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_;
    GroupPosition groupPosition_ = GroupPosition::Single;
    Appearance appearance_;
    std::uint64_t appearanceGeneration_ = 0;
};

} // namespace ui
