/*
 * Supplies the headers and footers of the settings table, each as a pair of methods: one gives the
 * height, the other the view. Both methods of a pair measure the same text with the same font and
 * width, and must go on doing so, or the text would not fit the space the table reserves. For
 * headers the delegate is asked first and the section title is the fallback. Footers use the
 * reader's text, with the credits added by footerTextForSection() where they are due.
 */
#include "accounts/settings/ToskAppSettingsViewController.h"

#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/settings/SettingsReader.h"

#include <cmath>

namespace {

// What closes the last section when the credits footer is on.
const QString kCreditsText = QStringLiteral("QX – komunikator internetowy");

// Insets apply on both sides: in a table 320 wide a header title gets 280 and a footer text 260.
constexpr qreal kHeaderTitleInset = 20;
constexpr qreal kFooterTextInset = 30;
// The text measuring gives no height for an unbounded box: "as high as needed" is this high.
constexpr qreal kUnlimitedHeight = 20000;

ui::Font headerFont() { return ui::Font::boldSystemFontOfSize(18); }
ui::Font footerFont() { return ui::Font::systemFontOfSize(14); }

qreal headerTitleHeight(const QString& title, qreal width)
{
    return ui::sizeWithFontConstrainedToSize(title, headerFont(), QSizeF(width, kUnlimitedHeight)).height();
}

} // namespace

QString ToskAppSettingsViewController::footerTextForSection(qsizetype section)
{
    const std::shared_ptr<ui::SettingsReader> reader = settingsReader();
    QString text = reader->footerTextForSection(section);
    // With three sections the credits go under index 2 only. They stand alone if that section has
    // no footer text, and otherwise follow it after an empty line.
    if (showCreditsFooter_ && section == reader->numberOfSections() - 1)
        text = text.isEmpty() ? kCreditsText : text + QStringLiteral("\n\n") + kCreditsText;
    return text;
}

ui::View* ToskAppSettingsViewController::tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    const std::shared_ptr<ui::SettingsReader> reader = settingsReader();
    // A view from the delegate replaces the title altogether; a null one means that the section's
    // own title is used.
    if (auto delegate = delegate_.lock())
        if (ui::View* view = delegate->tableViewViewForHeaderForKey(tableView, reader->keyForSection(section)))
            return view;
    const QString title = reader->titleForSection(section);
    if (title.isEmpty())
        return nullptr;
    const qreal tableWidth = tableView->bounds().width();
    const qreal labelWidth = tableWidth - 2 * kHeaderTitleInset;
    const qreal height = headerTitleHeight(title, labelWidth);
    auto* view = new ui::View(QRectF(0, 0, tableWidth, height));
    auto* label = new ui::Label(QRectF(kHeaderTitleInset, 0, labelWidth, height));
    // The view is built at the bare text height, while the height method answers 5 more; the
    // flexible height lets the label grow with the view.
    label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(headerFont());
    label->setTextColor(toskSettingsThemeColor(kQXThemeSettingsSectionHeaderTextColor, ui::Color::rgb255(76, 86, 108)));
    label->setShadowColor(toskSettingsThemeColor(kQXThemeSettingsSectionHeaderTextShadowColor, ui::Color::whiteColor()));
    label->setShadowOffset(QSizeF(0, 1));
    // Zero lifts the line limit, which a title needs when it was measured as wrapping over several
    // lines.
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    label->setText(title);
    view->addSubview(label);
    return view;
}

qreal ToskAppSettingsViewController::tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    const std::shared_ptr<ui::SettingsReader> reader = settingsReader();
    if (auto delegate = delegate_.lock()) {
        const qreal height = delegate->tableViewHeightForHeaderForKey(tableView, reader->keyForSection(section));
        // Zero from the delegate means it has no height of its own to give. A delegate that
        // supplies a header view must therefore also answer a height other than 0, or the view
        // gets the height worked out from the title.
        if (height != 0)
            return height;
    }
    const QString title = reader->titleForSection(section);
    if (title.isEmpty())
        return 0;
    // For a title measured 22 high this gives 27, so 5 remain as space.
    return headerTitleHeight(title, tableView->bounds().width() - 2 * kHeaderTitleInset) + 5;
}

qreal ToskAppSettingsViewController::tableViewHeightForFooterInSection(ui::TableView* tableView, qsizetype section)
{
    const QString text = footerTextForSection(section);
    if (text.isEmpty())
        return 0;
    // Measured at the width the footer's label draws it, so a text that wraps more there
    // than on a wider line still fits.
    const qreal width = tableView->bounds().width() - 2 * kFooterTextInset;
    // The 20 is shared out above and below the centred text: a text 34 high gives a footer of 54,
    // with 10 on either side.
    return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, footerFont(), QSizeF(width, kUnlimitedHeight),
                                                          ui::LineBreakMode::WordWrap)
               .height()
           + 20;
}

ui::View* ToskAppSettingsViewController::tableViewViewForFooterInSection(ui::TableView* tableView, qsizetype section)
{
    const QString text = footerTextForSection(section);
    if (text.isEmpty())
        return nullptr;
    // The view starts at the size of the whole table, not at the footer's height; the label's
    // resizing mask allows for the change.
    const QRectF bounds(QPointF(0, 0), tableView->bounds().size());
    const qreal labelWidth = bounds.width() - 2 * kFooterTextInset;
    const qreal labelHeight = ui::sizeWithFontConstrainedToSizeLineBreakMode(
                                  text, footerFont(), QSizeF(labelWidth, kUnlimitedHeight),
                                  ui::LineBreakMode::WordWrap)
                                  .height();
    auto* view = new ui::View(bounds);
    auto* label = new ui::Label(
        QRectF(kFooterTextInset, std::round((bounds.height() - labelHeight) / 2), labelWidth, labelHeight));
    // Top and bottom margins are both flexible, so the label keeps its own height and stays
    // centred when the view is resized to the footer's height.
    label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(footerFont());
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setTextColor(toskSettingsThemeColor(kQXThemeSettingsSectionFooterTextColor, ui::Color::rgb255(76, 86, 108)));
    label->setShadowColor(toskSettingsThemeColor(kQXThemeSettingsSectionFooterTextShadowColor, ui::Color::whiteColor()));
    label->setShadowOffset(QSizeF(0, 1));
    label->setText(text);
    view->addSubview(label);
    return view;
}
