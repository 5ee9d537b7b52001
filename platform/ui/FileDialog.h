#pragma once

#include <QIdentityProxyModel>
#include <QString>

#include <memory>

class QFileDialog;

namespace ui {

// The file list of the toolkit's file dialog as the application's language writes it: the
// toolkit dates and sizes its files in the system's language ("16 Dec 2026", "3.42 KiB"), which
// is not the one the client speaks, even where its other texts are translated.
class FileDialogLocaleModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The toolkit's own dialog (never the desktop's, which speaks the system's language) for opening
// one file of `filter` ("Obrazki (*.png *.jpg)"), its list written by FileDialogLocaleModel. It
// opens in the user's pictures (else the home), with the computer, the home and the pictures
// beside.
std::unique_ptr<QFileDialog> openFileDialog(const QString& title, const QString& filter);

// The file the user picks in that dialog, or "" when the dialog is cancelled.
QString getOpenFileName(const QString& title, const QString& filter);

} // namespace ui
