/*
 * Turns the user's editing choices on the disc screen into calls to the manager, and the manager's
 * results into a reloaded list or a message. A choice comes from a row's action sheet or from the
 * add menu, and some pass through a dialog first. Two fields carry the context between these
 * steps: fileAction_ keeps the entry whose sheet was opened, and alertMode_ tells the shared alert
 * callback which dialog is being answered. Both must be set before the sheet or alert is shown.
 * The calls to the manager return before the outcome is known here; it arrives in the report
 * methods at the end.
 */
#include "modules/edisc/QXEdiscViewControllerIndex.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CameraSource.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Range.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include "shell/QXPicturePicker.h"

#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <mutex>

namespace {

QString operationText(const char* text)
{
    return fnd::localizedString(QString::fromUtf8(text));
}

// Characters no e-disc name may hold.
bool hasRefusedCharacter(const QString& text)
{
    // Built once and then shared by later calls. One match is enough: "a*b" is refused for its
    // asterisk.
    static const QString refused = QStringLiteral("?/<>\\|*:\"'`");
    for (const QChar c : text)
        if (refused.contains(c))
            return true;
    return false;
}

QString diskFullText()
{
    return operationText("QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki.");
}

QString signedOutText()
{
    return operationText("Użytkownik nie jest zalogowany do Dysku. Sprawdź połączenie internetowe.");
}

} // namespace

// ---- The row's action sheet ----

void QXEdiscViewControllerIndex::tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView* tableView,
                                                                                   const ui::IndexPath& indexPath)
{
    // fileListChanged replaces fileList_ under the same lock, so the range check and the read
    // below see one list.
    std::lock_guard guard(lock_);
    if (indexPath.row() >= fileList_.size())
        return;
    // A copy, kept because the sheet and a following dialog are answered later, when fileList_ may
    // already hold another folder.
    fileAction_ = fileList_.at(indexPath.row());
    // The buttons differ from entry to entry, so the tags are reset each time; a position left
    // unfilled then counts as Cancel and not as an action of the previous sheet.
    actionSheetButtons_.fill(CancelAction);
    auto* sheet = new ui::ActionSheet(QXEDiscFile::displayName(fileAction_),
                                      std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()), QString(),
                                      QString(), {});
    const auto path = QXEDiscFile::path(fileAction_);
    // An entry without a path is not taken for the friends folder. It gets Delete, Copy, Cut and
    // Cancel at positions 0 to 3, but neither Rename nor the public link, which need a path.
    const bool friends = path && path->isFriendsFolder();
    if (!friends) {
        addButtonNamedToActionSheetWithTag(operationText("Usuń"), sheet, DeleteAction);
        // The button just added is the last one, so its index is the count less one. This must be
        // set before more buttons follow.
        sheet->setDestructiveButtonIndex(sheet->numberOfButtons() - 1);
    }
    addButtonNamedToActionSheetWithTag(operationText("Kopiuj"), sheet, CopyAction);
    if (!friends)
        addButtonNamedToActionSheetWithTag(operationText("Wytnij"), sheet, CutAction);
    if (path && (path->isUserFolder() || path->isShare()))
        addButtonNamedToActionSheetWithTag(operationText("Zmień nazwę"), sheet, RenameAction);
    // Public links are offered for files in the public folder, not for folders there.
    if (path && path->isPublicFolder() && !QXEDiscFile::isFolder(fileAction_))
        addButtonNamedToActionSheetWithTag(operationText("Link publiczny"), sheet, PublinkAction);
    addButtonNamedToActionSheetWithTag(operationText("Anuluj"), sheet, CancelAction);
    // Cancel is added last, whatever the entry offered before it, so its index is again the count
    // less one.
    sheet->setCancelButtonIndex(sheet->numberOfButtons() - 1);
    // Remembered so that the click callback can tell this sheet from any other that reports to
    // this object.
    renameDeleteSheet_ = sheet;
    sheet->showInView(tableView);
}

// Adds the button and notes its action under the index the sheet gave it, because the sheet later
// reports a position and not a meaning. A button beyond the tag array is still added, but its tap
// is read as Cancel.
void QXEdiscViewControllerIndex::addButtonNamedToActionSheetWithTag(const QString& title, ui::ActionSheet* sheet, int tag)
{
    const qsizetype index = sheet->addButtonWithTitle(title);
    if (index >= 0 && index < qsizetype(actionSheetButtons_.size()))
        actionSheetButtons_[size_t(index)] = tag;
}

void QXEdiscViewControllerIndex::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (sheet != renameDeleteSheet_)
        return;
    // An index outside the array, a negative one included, becomes CancelAction, which falls to
    // the default case and does nothing.
    const int tag = index >= 0 && index < qsizetype(actionSheetButtons_.size()) ? actionSheetButtons_[size_t(index)] : CancelAction;
    actionSheetClickedButtonWithTag(sheet, tag);
    renameDeleteSheet_ = nullptr;
}

// Copy, cut and public link go straight to the manager. Rename and delete open a dialog here, and
// alertViewClickedButtonAtIndex makes their call once the user agrees.
void QXEdiscViewControllerIndex::actionSheetClickedButtonWithTag(ui::ActionSheet*, int tag)
{
    if (!manager_)
        return;
    switch (tag) {
    case CopyAction:
        manager_->copyFile(fileAction_);
        break;
    case CutAction:
        manager_->cutFile(fileAction_);
        break;
    case RenameAction: {
        const bool folder = QXEDiscFile::isFolder(fileAction_);
        const QString name = QXEDiscFile::displayName(fileAction_);
        // The name serves both as the caption and as the field's starting text, so the old name
        // stays readable while it is edited. For a folder the untranslated title becomes "Zmiana
        // nazwy folderu".
        presentTextEntryAlertWithTitleLabelTypeDefaultValue(
            operationText("Zmiana nazwy %@").replace(QStringLiteral("%@"), folder ? operationText("folderu") : operationText("pliku")), name,
            RenameAlert, name);
        break;
    }
    case DeleteAction: {
        // Set by hand because this alert does not go through the text dialog, which sets the mode
        // itself. Without it the answer would be handled as that of the previous dialog.
        alertMode_ = DeleteAlert;
        const QString message = operationText("Czy napewno chcesz usunąć '%@'?")
                                    .replace(QStringLiteral("%@"), QXEDiscFile::displayName(fileAction_));
        (new ui::AlertView(operationText("Usuwanie"), message, std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                           operationText("Nie"), {operationText("Tak")}))
            ->show();
        break;
    }
    case PublinkAction:
        manager_->createPublink(fileAction_);
        break;
    default:
        break;
    }
}

// ---- Dialogs ----

void QXEdiscViewControllerIndex::presentTextEntryAlertWithTitleLabelType(const QString& title, const QString& label, int type)
{
    presentTextEntryAlertWithTitleLabelTypeDefaultValue(title, label, type, QString());
}

void QXEdiscViewControllerIndex::presentTextEntryAlertWithTitleLabelTypeDefaultValue(const QString& title, const QString& label,
                                                                                     int type, const QString& defaultValue)
{
    // The blank lines of the message hold open the room in which the caption (40 to 65 points
    // down) and the field (83 to 108) are placed by hand.
    auto* alert = new ui::AlertView(title, QStringLiteral("\n\n\n"),
                                    std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()), operationText("Anuluj"),
                                    {operationText("OK")});
    auto* caption = new ui::Label(QRectF(12, 40, 260, 25));
    caption->setFont(ui::Font::systemFontOfSize(16));
    caption->setTextColor(ui::Color::whiteColor());
    caption->setBackgroundColor(ui::Color::clearColor());
    caption->setShadowColor(ui::Color::blackColor());
    caption->setShadowOffset(QSizeF(0, -1));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText(label);
    alert->addSubview(caption);

    auto* field = new ui::TextField(QRectF(16, 83, 252, 25));
    field->setFont(ui::Font::systemFontOfSize(18));
    field->setBackgroundColor(ui::Color::whiteColor());
    field->setKeyboardAppearance(ui::KeyboardAppearance::Alert);
    // Being the field's delegate lets this object refuse characters through the method below.
    field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    field->setText(defaultValue);
    // The alert callback finds the field again by this tag, so no pointer to it has to be kept.
    field->setTag(kTextEntryFieldTag);
    alert->addSubview(field);
    alertMode_ = type;
    alert->show();
    field->becomeFirstResponder();
}

bool QXEdiscViewControllerIndex::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField*, const ui::Range&,
                                                                                         const QString& replacement)
{
    // An empty replacement is a deletion and is let through. Otherwise the inserted text is judged
    // as a whole: pasting "a/b" inserts nothing, not "ab".
    return replacement.isEmpty() || !hasRefusedCharacter(replacement);
}

void QXEdiscViewControllerIndex::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // Index 0 is the declining button ("Anuluj" or "Nie"); the agreeing one follows it.
    if (index == 0 || !manager_)
        return;
    // The delete question has no text field, so the lookup gives null there and the text stays
    // empty; that case does not read it.
    const auto* field = dynamic_cast<ui::TextField*>(alert->viewWithTag(kTextEntryFieldTag));
    const QString text = field ? field->text() : QString();
    switch (alertMode_) {
    case NewFolderAlert:
        // An empty name never reaches the manager. The user gets a message and has to open the
        // dialog again.
        if (text.isEmpty())
            showMessage(operationText("Wprowadź nazwę."));
        else
            manager_->createFolderWithName(text);
        break;
    case DeleteAlert:
        // Acts on the entry stored when the sheet was opened, not on whatever the list now shows
        // at that row.
        manager_->deleteFile(fileAction_);
        break;
    case RenameAlert:
        if (text.isEmpty())
            showMessage(operationText("Wprowadź nazwę."));
        else
            manager_->renameFileToName(fileAction_, text);
        break;
    default:
        break;
    }
}

// ---- The add menu ----

void QXEdiscViewControllerIndex::uploadFile()
{
    const auto picker = picturePicker();
    if (!picker)
        return;
    picker->setDelegate(std::dynamic_pointer_cast<QXPicturePickerDelegate>(shared_from_this()));
    picker->setActionSheetTitle(QStringLiteral(""));
    picker->setAllowMediaTypeVideo(true);
    // A flat list of pairs, title first and then the operation's name. The names must match those
    // compared in picturePickerPerformCustomOperation.
    QVariantList entries{operationText("Utwórz folder"), QStringLiteral("addFolder")};
    if (canPaste())
        entries << operationText("Wklej") << QStringLiteral("paste");
    picker->addButtonsWithTitlesAndSelectorStrings(entries);
    // The menu is presented from the root controller where there is one, and from this screen
    // otherwise.
    const auto root = rootController();
    picker->presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(view(), root ? root.get() : this, 1);
}

// Decides whether the add menu offers Paste. That takes something on the manager's clipboard and
// an open folder whose path is a share or a user folder; a folder without a path is refused.
bool QXEdiscViewControllerIndex::canPaste() const
{
    if (!manager_ || !manager_->clipboard())
        return false;
    const auto folder = manager_->folder();
    const auto path = folder ? QXEDiscFile::path(*folder) : std::nullopt;
    if (!path || !(path->isShare() || path->isUserFolder()))
        return false;
    // Never into the clipboard's own folder or below it.
    const int containment = path->checkContainment(*manager_->clipboard());
    return containment == 0 || containment == 1;
}

// Returns false for a name it does not know, so the caller can tell that nothing was done.
bool QXEdiscViewControllerIndex::picturePickerPerformCustomOperation(QXPicturePicker*, const QString& name)
{
    if (name == QStringLiteral("addFolder"))
        addFolder();
    else if (name == QStringLiteral("paste"))
        paste();
    else
        return false;
    return true;
}

void QXEdiscViewControllerIndex::picturePickerPickedImage(QXPicturePicker*, const ui::Image& image)
{
    if (!manager_)
        return;
    // The name is made from the present time, since the image arrives without one.
    const QString name = QXEdiscManager::filenameForJpgPhotoTakenOn(fnd::Clock::shared()->now());
    // The image is encoded anew as JPEG at quality 0.5, so the data agrees with the content type
    // given here whatever the source format was.
    showUploadViewLater(manager_->uploadFileFileNameDescContentType(ui::imageJPEGRepresentation(image, 0.5), name, QString(),
                                                                    QStringLiteral("image/jpeg")));
}

void QXEdiscViewControllerIndex::picturePickerPickedVideoWithUrl(QXPicturePicker*, const QUrl& url)
{
    if (!manager_)
        return;
    const QString name = QXEdiscManager::filenameForVideoTakenOn(fnd::Clock::shared()->now());
    // The video is handed over as a file path, so it is not read into memory here. toLocalFile
    // gives an empty path for a URL that is not a local file.
    showUploadViewLater(manager_->uploadFileWithPathFileNameDescContentType(url.toLocalFile(), name, QString(),
                                                                            QStringLiteral("video/quicktime")));
}

void QXEdiscViewControllerIndex::showUploadViewLater(const QVariantMap& file)
{
    if (file.isEmpty())
        return; // refused before it began; the manager has reported why
    // A weak reference, so the pending second does not keep a closed screen alive; if the screen
    // is gone, no view is shown. The delay holds back the view alone, as the upload call has
    // already been made.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fnd::dispatchAfter(std::chrono::seconds(1), [weak, file] {
        if (const auto self = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(weak.lock()))
            self->showUploadView(file);
    });
}

void QXEdiscViewControllerIndex::addFolder()
{
    // The answer arrives in alertViewClickedButtonAtIndex under NewFolderAlert.
    presentTextEntryAlertWithTitleLabelType(operationText("Tworzenie folderu"), operationText("Nazwa folderu"), NewFolderAlert);
}

void QXEdiscViewControllerIndex::paste()
{
    if (manager_)
        manager_->pasteFile();
}

// ---- The manager's reports of editing ----

void QXEdiscViewControllerIndex::folderCreatedWithResult(const QVariantMap&, int result)
{
    // The list is not changed locally on success; it is asked for again, so the new folder appears
    // as the manager reports it. Result 10 has its own text because the user can cure it with
    // another name.
    if (result == QXEdiscAPIResult::Success)
        reloadFileList();
    else if (result == 10)
        showMessage(operationText("Niepoprawna nazwa folderu."));
    else
        showMessage(operationText("Nie udało się utworzyć katalogu."));
}

void QXEdiscViewControllerIndex::fileDeletedWithResult(const QVariantMap&, int result)
{
    // Results 1 and 9 name a cause the user can act on: sign-in or a full disc. Other failures
    // share one general text.
    if (result == QXEdiscAPIResult::Success)
        reloadFileList();
    else if (result == 1)
        showMessage(signedOutText());
    else if (result == 9)
        showMessage(diskFullText());
    else
        showMessage(operationText("Błąd usuwania pliku."));
}

void QXEdiscViewControllerIndex::fileRenamedToFileWithResult(const QVariantMap&, const QVariantMap&, int result)
{
    if (result == QXEdiscAPIResult::Success)
        reloadFileList();
    else if (result == 1)
        showMessage(signedOutText());
    else if (result == 9)
        showMessage(diskFullText());
    else
        showMessage(operationText("Błąd zmiany nazwy pliku."));
}

// Common end of copying and moving, so both reload the list and report failures alike.
void QXEdiscViewControllerIndex::fileOperationEndedWithResult(int result)
{
    if (result == QXEdiscAPIResult::Success)
        reloadFileList();
    else if (result == 9)
        showMessage(diskFullText());
    else
        showMessage(operationText("Błąd przenoszenia pliku."), operationText("Błąd"));
}

void QXEdiscViewControllerIndex::fileAtPathCopiedWithResult(const std::optional<QXEdiscPath>&, int result)
{
    fileOperationEndedWithResult(result);
}

void QXEdiscViewControllerIndex::fileAtPathMovedWithResult(const std::optional<QXEdiscPath>&, int result)
{
    fileOperationEndedWithResult(result);
}

void QXEdiscViewControllerIndex::fileUploaded(const std::optional<fnd::Error>& error)
{
    // Code -2 is treated like success: the list is reloaded and no message appears.
    if (!error || error->code == -2)
        reloadFileList();
    else if (error->code == 9)
        showMessage(diskFullText());
    else
        showMessage(operationText("Nie udało się wgrać pliku."));
}

void QXEdiscViewControllerIndex::fileSentWithResult(const QString&, const QVariant&)
{
    showMessage(operationText("Błąd wysyłania pliku."));
}

void QXEdiscViewControllerIndex::publinkReceived(const QVariantMap& link)
{
    // A missing key also yields an empty string, so a reply without a link takes the failure path
    // below.
    const QString full = link.value(QStringLiteral("full")).toString();
    if (full.isEmpty()) {
        // Refused: the user's clipboard keeps what it held.
        showMessage(operationText("Nie udało się utworzyć linku publicznego."), operationText("Link publiczny"));
        return;
    }
    // This is the system pasteboard for text, separate from the manager's clipboard that holds
    // files to paste.
    ui::Pasteboard::generalPasteboard().setString(full);
    showMessage(operationText("Skopiowano do schowka."), operationText("Link publiczny"));
}
