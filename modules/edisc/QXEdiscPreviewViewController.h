#pragma once

#include "modules/edisc/QXEdiscPreviewControllerDelegate.h"

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/NavigationBarDelegate.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <QUrl>

#include <memory>

class QXSpinnerView;
namespace ui {
class BarButtonItem;
class GestureRecognizer;
class NavigationBar;
class TapGestureRecognizer;
class Toolbar;
class View;
}

// The full-screen screen of one e-disc transfer: "Pobieranie"/"Wysyłanie" and the name with a
// progress bar while it runs, then (for a download) the file itself under a navigation bar
// whose back item names the folder, with an action button that hands the file to the
// desktop's application for its type or saves a picture into the Pictures folder. Pictures
// and plain text are shown; any other file by its icon and name.
class QXEdiscPreviewViewController : public ui::ViewController,
                                     public ui::NavigationBarDelegate,
                                     public ui::GestureRecognizerDelegate,
                                     public ui::ActionSheetDelegate {
public:
    static constexpr int kSpinnerTag = 26217;

    QXEdiscPreviewViewController();
    ~QXEdiscPreviewViewController() override;

    bool download() const { return download_; }
    void setDownload(bool download) { download_ = download; }
    std::shared_ptr<QXEdiscPreviewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXEdiscPreviewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    const QString& parentName() const { return parentName_; }
    void setParentName(const QString& parentName) { parentName_ = parentName; }
    const QUrl& previewURL() const { return previewURL_; }
    bool isInterfaceHidden() const { return isInterfaceHidden_; }
    bool shouldClose() const { return shouldClose_; }

    QXSpinnerView* showSpinnerView();
    void setProgress(float progress);
    void hideSpinnerView();
    void showPreview(const QUrl& url);
    void close();
    void openActionSheet();
    void viewTapped(ui::GestureRecognizer* recognizer);

    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    ui::Toolbar* toolBar() const { return toolBar_; }
    const std::shared_ptr<ui::BarButtonItem>& action() const { return action_; }
    // What shows the file: a picture, a text or the icon with the name.
    ui::View* previewView() const { return preview_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    bool navigationBarShouldPopItem(ui::NavigationBar* bar, ui::NavigationItem* item) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer*,
                                                                            ui::GestureRecognizer*) override
    {
        return true;
    }
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer*) override { return true; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer* recognizer, ui::Touch* touch) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    // The alert after "Zapisz w rolce aparatu"; a saved picture's alert names the folder it went to.
    void imageDidFinishSavingWithError(bool saved, const QString& savedPath = QString());

private:
    void rebuildPreview();

    QUrl previewURL_;
    bool download_ = true;
    std::weak_ptr<QXEdiscPreviewControllerDelegate> delegate_;
    QString fileName_;
    QString parentName_;
    ui::Toolbar* toolBar_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> action_;
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::View* preview_ = nullptr;
    std::shared_ptr<ui::TapGestureRecognizer> singleTap_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
    bool isInterfaceHidden_ = false;
    bool shouldClose_ = false;
};
