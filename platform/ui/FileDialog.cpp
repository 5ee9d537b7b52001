/*
 * Builds and runs a file-opening dialog that follows the application's colours and language.
 * `openFileDialog()` assembles the toolkit's dialog with a palette taken from the current
 * `Appearance` and a proxy model that rewrites the size and date texts. `getOpenFileName()` runs
 * it modally and reduces the outcome to a path or an empty string.
 */
#include "platform/ui/FileDialog.h"

#include "platform/foundation/Language.h"
#include "platform/ui/Appearance.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStandardPaths>
#include <QPalette>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

// The columns of the toolkit's file list.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;
constexpr int kDialogWidth = 760;

// The user's pictures where the desktop has such a folder, else the home: where a picture to
// send is looked for first, whatever folder the client was started from.
QString startingFolder()
{
    // The standard location may name a folder that was never created, hence the check that it
    // exists.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

// The dialog in the application's appearance, dark by night, rather than the toolkit's light one.
QPalette dialogPalette(const Appearance& appearance)
{
    QPalette palette;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, appearance.controlFace.qColor());
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, appearance.controlText.qColor());
    palette.setColor(QPalette::Base, appearance.fieldBackground.qColor());
    palette.setColor(QPalette::PlaceholderText, appearance.detailText.qColor());
    palette.setColor(QPalette::Highlight, appearance.accent.qColor());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, appearance.controlFace.qColor().lighter(130));
    palette.setColor(QPalette::Midlight, appearance.controlFace.qColor().lighter(115));
    palette.setColor(QPalette::Mid, appearance.controlBorder.qColor());
    palette.setColor(QPalette::Dark, appearance.controlBorder.qColor().darker(120));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must come after the general colours: setting a role without a group fills all groups, and
    // would overwrite these disabled ones.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, appearance.detailText.qColor());
    return palette;
}

} // namespace

QVariant FileDialogLocaleModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, such as icons and alignment, pass through untouched, as does everything when
    // the source is not a file system model.
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    // The file model understands only its own indexes, so the proxy's index is translated before
    // it is asked for dates and sizes.
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn) {
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? fnd::applicationLocale().toString(modified, QLocale::ShortFormat) : QString();
    }
    // Folders fall through to the toolkit's own text, as they have no size of their own to format.
    if (index.column() == kSizeColumn && !files->isDir(source))
        return fnd::applicationLocale().formattedDataSize(files->size(source));
    return QIdentityProxyModel::data(index, role);
}

std::unique_ptr<QFileDialog> openFileDialog(const QString& title, const QString& filter)
{
    const QString start = startingFolder();
    auto dialog = std::make_unique<QFileDialog>(nullptr, title, start, filter);
    // The proxy model, the sidebar and the list looked up below need the toolkit's widgets, which
    // a native dialog would not have.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setPalette(dialogPalette(Appearance::current()));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog is the proxy's parent and deletes it; the caller owns the dialog.
    dialog->setProxyModel(new FileDialogLocaleModel(dialog.get()));
    QList<QUrl> places{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    // When the start folder is the home itself, adding it again would list it twice.
    if (start != QDir::homePath())
        places << QUrl::fromLocalFile(start);
    dialog->setSidebarUrls(places);
    // The date column takes the room left: a whole date ("16.12.2026 10:00"), never cut short.
    if (auto* list = dialog->findChild<QTreeView*>())
        list->header()->setStretchLastSection(true);
    // Widens a narrower dialog to 760 but leaves a wider one alone.
    dialog->resize(std::max(dialog->width(), kDialogWidth), dialog->height());
    return dialog;
}

QString getOpenFileName(const QString& title, const QString& filter)
{
    const auto dialog = openFileDialog(title, filter);
    // `exec()` blocks until the dialog closes. The emptiness check keeps `constFirst()` from being
    // called on an empty list.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace ui
