#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "shell/QXModuleTableViewController.h"
#include "shell/QXRootViewControllerMenuScreens.h"

#include <QPointer>

#include <memory>
#include <optional>

class QXArchiveAPI;
class QXRootViewControllerModalViewDelegate;

// The online archive's first screen: the interlocutors the archive keeps conversations with.
// Opened modally from other screens, it can be told through its route parameters to open one
// person ("interlocutorID") or one conference ("conferenceID") at once.
class QXArchiveViewControllerIndex : public QXModuleTableViewController,
                                     public QXArchiveAPIDelegate,
                                     public ui::SearchBarDelegate,
                                     public QXArchiveIndexScreen {
public:
    static inline const QString kClassName = QStringLiteral("QXArchiveViewControllerIndex");

    // initWithContext: the screen's archive client, the search bar and the board that dims the
    // table while a search text is edited.
    explicit QXArchiveViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXArchiveViewControllerIndex() override;
    QString className() const override { return kClassName; }

    std::shared_ptr<QXRootViewControllerModalViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setModalViewDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) override
    {
        setDelegate(std::move(delegate));
    }
    // "interlocutorID" and "conferenceID", each a number or a decimal text.
    void performActionWithParameters(const QVariantMap& parameters) override;
    // In a navigation controller of its own with the black bar, presented modally, animated.
    void presentModallyOn(ui::ViewController* controller) override;
    // Asks the delegate to close the screen.
    void closeButtonPressed();

    void loadView() override;
    // The white "Archiwum" title and the "Zamknij" button that closes the screen.
    void viewWillAppear(bool animated) override;
    // Leaves the search: the full list again, the keyboard and the board gone.
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;

    const std::shared_ptr<QXArchiveAPI>& aolAPI() const { return aolAPI_; }
    std::optional<qint64> interlocutorFromContext() const { return interlocutorFromContext_; }
    std::optional<qint64> conferenceFromContext() const { return conferenceFromContext_; }
    ui::SearchBar* searchBar() const { return searchBar_; }
    ui::View* searchBoard() const { return searchBoard_; }
    bool isSearchEnabled() const { return isSearchEnabled_; }
    bool isDataLoaded() const { return dataLoaded_; }
    bool isFilteredDataLoaded() const { return filteredDataLoaded_; }

    // A 64-bit number from a number or a decimal text; none for anything else.
    static std::optional<qint64> int64FromParameter(const QVariant& value);

private:
    std::shared_ptr<QXArchiveAPI> aolAPI_;
    std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate_;
    std::optional<qint64> interlocutorFromContext_;
    std::optional<qint64> conferenceFromContext_;
    QPointer<ui::SearchBar> searchBar_;
    QPointer<ui::View> searchBoard_;
    bool isSearchEnabled_ = false;
    bool dataLoaded_ = false;
    bool filteredDataLoaded_ = true;
};
