#pragma once

#include "modules/edisc/QXEdiscManagerClient.h"
#include "modules/edisc/QXEdiscPreviewControllerDelegate.h"

#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"

#include "shell/QXClassName.h"
#include "shell/QXModuleTableViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QXEdiscManager;
class QXEdiscUsedSpaceView;
class QXShadowViewWithState;
class QXSpinnerView;
class QXThemeManager;

namespace ui {
class ActionSheet;
class Button;
class Label;
} // namespace ui

// The e-disc file list: the entries of the manager's current folder, a used-space footer, and
// the module's status bar (the folder's name and the add button). The manager does the network
// work; the screen turns its reports into table updates and alerts.
class QXEdiscViewControllerIndex : public QXModuleTableViewController,
                                   public QXEdiscManagerClient,
                                   public QXEdiscPreviewControllerDelegate,
                                   public ui::ActionSheetDelegate,
                                   public ui::AlertViewDelegate,
                                   public ui::TextFieldDelegate {
    QX_CLASS_NAME("QXEdiscViewControllerIndex")
public:
    static inline const QString kFolderCellIdentifier = QStringLiteral("EdiscFolderCell");
    static inline const QString kCachedFileCellIdentifier = QStringLiteral("EdiscCachedFileCell");
    static inline const QString kFileCellIdentifier = QStringLiteral("EdiscFileCell");
    static constexpr int kStatusBarTitleTag = 419350;
    static constexpr int kStatusBarAddButtonTag = 419352;
    static constexpr int kTextEntryFieldTag = 1638;
    // What the dialog being answered was opened for.
    enum AlertMode : int { RenameAlert = 0, DeleteAlert = 1, NewFolderAlert = 2 };
    // The row sheet's actions.
    enum SheetAction : int { CopyAction = 0, CutAction = 1, RenameAction = 3, DeleteAction = 4, PublinkAction = 5,
                             CancelAction = 6 };

    explicit QXEdiscViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXEdiscViewControllerIndex() override;

    const std::shared_ptr<QXEdiscManager>& manager() const { return manager_; }
    const QList<QVariantMap>& fileList() const { return fileList_; }
    QXEdiscUsedSpaceView* footerView() const { return footerView_; }
    QXShadowViewWithState* statusBar() const { return statusBar_.data(); }
    QXSpinnerView* waitingSpinnerView() const { return waitingSpinnerView_; }
    const std::optional<QVariantMap>& waitingFolderData() const { return waitingFolderData_; }
    ui::Label* statusBarLabel() const;
    ui::Button* statusBarAddButton() const;
    bool lastSetNavigationBarVisibility() const { return lastSetNavigationBarVisibility_; }

    // Also makes the screen the manager's client and lets it hear the profile's access token
    // (it is shared by then).
    void setupNavigationItem() override;
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void performActionWithParameters(const QVariantMap& parameters) override;

    void reloadFileList();
    void requestParentFolder();
    void setStatusBar();
    void setStatusBarLabelString(const QString& title);
    void setStatusBarAddButtonVisible(bool visible);
    void showFolderWaitingScreen(const QVariantMap& folder);
    void hideFolderWaitingScreen();
    void showUploadView(const QVariantMap& file);
    void showDownloadView(const QVariantMap& file);
    // The footer's size text: the disc's one size text (QXEdiscManager::formatSize).
    static QString stringWithSizeInBytes(std::uint64_t bytes);
    std::shared_ptr<QXThemeManager> themeManager() const;
    void updateTheme() override;
    bool shouldIgnoreHeaderTap();
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

    // ---- Table ----
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForHeaderInSection(ui::TableView*, qsizetype) override { return 0; }
    ui::View* tableViewViewForHeaderInSection(ui::TableView*, qsizetype) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView*) override;

    // ---- QXEdiscManagerClient ----
    void fileListChanged(const std::optional<fnd::Error>& error) override;
    void quotaChanged() override;
    void fileDownloadedWithError(const QVariantMap& file, const std::optional<fnd::Error>& error) override;

    // ---- Editing (QXEdiscViewControllerIndex+Operations.cpp) ----
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void addButtonNamedToActionSheetWithTag(const QString& title, ui::ActionSheet* sheet, int tag);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void actionSheetClickedButtonWithTag(ui::ActionSheet* sheet, int tag);
    void presentTextEntryAlertWithTitleLabelType(const QString& title, const QString& label, int type);
    void presentTextEntryAlertWithTitleLabelTypeDefaultValue(const QString& title, const QString& label, int type,
                                                             const QString& defaultValue);
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    // The add menu: new folder, paste when it can go here, and uploads through the picture picker.
    void uploadFile();
    void addFolder();
    void paste();
    // The editing action of the same name (a sender given) stays the responder's.
    using ui::Responder::paste;
    // Whether the add menu offers "Wklej" in the folder shown.
    bool canPaste() const;
    void picturePickerPickedImage(QXPicturePicker* picker, const ui::Image& image) override;
    void picturePickerPickedVideoWithUrl(QXPicturePicker* picker, const QUrl& url) override;
    bool picturePickerPerformCustomOperation(QXPicturePicker* picker, const QString& name) override;
    ui::ActionSheet* renameDeleteSheet() const { return renameDeleteSheet_; }
    const QVariantMap& fileAction() const { return fileAction_; }
    int alertMode() const { return alertMode_; }

    void folderCreatedWithResult(const QVariantMap& folder, int result) override;
    void fileDeletedWithResult(const QVariantMap& file, int result) override;
    void fileRenamedToFileWithResult(const QVariantMap& file, const QVariantMap& renamed, int result) override;
    bool respondsToFileAtPathCopiedWithResult() const override { return true; }
    void fileAtPathCopiedWithResult(const std::optional<QXEdiscPath>& path, int result) override;
    bool respondsToFileAtPathMovedWithResult() const override { return true; }
    void fileAtPathMovedWithResult(const std::optional<QXEdiscPath>& path, int result) override;
    void fileUploaded(const std::optional<fnd::Error>& error) override;
    void fileSentWithResult(const QString& file, const QVariant& result) override;
    void publinkReceived(const QVariantMap& link) override;

    // ---- QXEdiscPreviewControllerDelegate ----
    void previewPresented() override {}
    void previewDismissed() override {}

private:
    void buildStatusBar();
    void placeAddButton();
    void placeStatusBarLabel();
    void addParentFolderTapArea();
    void showMessage(const QString& message, const QString& title = QString());
    bool isShownModule() const;
    void fileOperationEndedWithResult(int result);
    // The upload's progress view, a second after the upload began.
    void showUploadViewLater(const QVariantMap& file);
    std::shared_ptr<ui::ViewController> rootController() const;

    // Inside the root screen's view while shown there (and gone with that view); the screen
    // deletes it when it is nobody's subview.
    QPointer<QXShadowViewWithState> statusBar_;
    std::shared_ptr<QXEdiscManager> manager_;
    QXEdiscUsedSpaceView* footerView_ = nullptr;
    bool lastSetNavigationBarVisibility_ = true;
    QList<QVariantMap> fileList_;
    std::optional<QVariantMap> waitingFolderData_;
    QXSpinnerView* waitingSpinnerView_ = nullptr;
    bool tapAreaAdded_ = false;
    ui::ActionSheet* renameDeleteSheet_ = nullptr;
    QVariantMap fileAction_;
    int alertMode_ = RenameAlert;
    std::array<int, 6> actionSheetButtons_{};
    std::recursive_mutex lock_;
    fnd::ObserverRegistration accessTokenObservation_;
};
