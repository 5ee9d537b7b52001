#pragma once

#include <QCalendar>
#include <QJsonObject>
#include <QLocale>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class NavigationBar;
class NavigationItem;
class SearchBar;
class SearchBarDelegate;
class TableView;
class TableViewCell;
class View;
class ViewController;
}
class QXArchiveTableViewCell;
class QXRootViewControllerModalViewDelegate;

// What the three archive screens share: their search bar, their status row, their navigation
// bar and the reading of a search answer.
class QXArchiveScreenParts {
public:
    QXArchiveScreenParts() = delete;

    static constexpr qreal kSearchBarHeight = 44;
    // The status row of a list that could not be fetched (an alert tells more).
    static inline const QString kLoadFailedText = QStringLiteral("Nie udało się pobrać danych.");
    // The alert of a fetch that failed.
    static inline const QString kLoadFailedAlertText = QStringLiteral("Nie udało się pobrać danych z archiwum, spróbuj jeszcze raz.");
    static constexpr qreal kStatusRowHeight = 30;
    // The spinner's tag in a status row's group and in the rows' content.
    static constexpr int kStatusSpinnerTag = 11;
    static constexpr int kStatusLabelTag = 12;

    // The subviews of an interlocutor or conversation row.
    static constexpr int kRowTitleTag = 1;
    static constexpr int kRowTimeTag = 2;
    static constexpr int kRowSampleTag = 8;

    // The screen's page, its search bar and the bar's header in the active theme's colours: when
    // the screen is made and at every theme change. Either may be null.
    static void applyTheme(ui::TableView* table, ui::SearchBar* bar);

    // A reused row of the identifier, else a new one with its title, time, sample and spinner
    // (tagged `spinnerTag`), a disclosure indicator and a selected background.
    static QXArchiveTableViewCell* dequeueRowCell(ui::TableView* table, const QString& identifier, int spinnerTag);
    // The row's texts in the theme's colours.
    static void fillRowCell(QXArchiveTableViewCell* cell, const QString& title, const QString& time, const QString& sample,
                            bool drawTopLine);
    struct RowLayout {
        bool searching = false;
        bool deleting = false;
        // Where title and sample start in the row being deleted, less the spinner's width, and
        // how much narrower they get beside the spinner's width.
        qreal deletionX = 18;
        qreal deletionWidthLoss = 18;
    };
    // Title and sample beside the time (higher while searching), moved right of a turning
    // spinner while the row is deleted, when the row takes no touches.
    static void layoutRowCell(ui::TableViewCell* cell, int spinnerTag, const RowLayout& layout);
    // The relative time of the rows, with the screen's calendar and formatter made on first use.
    static QString timeText(qint64 secondsSince1970, std::optional<QCalendar>& calendar, std::optional<QLocale>& formatter);

    // The search bar in the archive's colours, with the theme's search field in the night theme.
    static ui::SearchBar* makeSearchBar(qreal width, std::weak_ptr<ui::SearchBarDelegate> delegate);
    // The white table header holding the bar.
    static ui::View* searchBarHeader(ui::SearchBar* bar, qreal width);
    // Every button among the bar's subviews enabled, so that its cancel button stays usable
    // once the keyboard is gone.
    static void enableButtonsOf(ui::View* view);
    // The bar once its search went out: the keyboard down, the board over the list gone, the bar's
    // buttons usable again. Once a search is cancelled: no cancel button, keyboard and board gone.
    static void endSearchEntry(ui::SearchBar* bar, ui::View* searchBoard);
    static void endCancelledSearch(ui::SearchBar* bar, ui::View* searchBoard);

    // A plain row of the table's width: a grey spinner (turning when asked) and a bold label,
    // centred together at whole points.
    static ui::TableViewCell* statusCell(ui::TableView* table, int tag, qreal height, const QString& text, bool spinning);

    // The title label, "Zamknij" where the archive can be closed, and the back button with its
    // separator line when asked, or always where the archive cannot be closed (shown among the
    // modules), as then it is the only way back within the archive.
    static void setupNavigationItem(ui::ViewController& screen, const QString& title, bool backButton,
                                    const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate,
                                    const std::function<void()>& close, const std::function<void()>& back);
    // "Zamknij" on the right where the archive can be closed; no right item otherwise.
    static void setCloseItem(ui::ViewController& screen, const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate,
                             const std::function<void()>& close);
    // A delegate closes the archive, or the archive was presented; shown among the modules it is
    // left through the module bar instead.
    static bool canCloseArchive(ui::ViewController& screen, const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate);
    // "Zamknij": the delegate closes the whole archive; without one (a screen that presented it
    // on its own) the archive's navigation is dismissed from where it was presented.
    static void closeArchive(ui::ViewController& screen, const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate);
    // The screen below: through the archive module where the archive is one (which keeps where
    // it was left), else off the navigation that presented it.
    static void goBack(ui::ViewController& screen);
    // The white bold "Archiwum"-style title.
    static ui::View* titleView(const QString& title);
    // The thin dark line along the bar's bottom edge, once per bar.
    static void addBottomLine(ui::NavigationBar* bar);

    // Where a hit of `pattern` lies in `text`, both simplified (case and Polish letters do not
    // matter); none without one.
    static std::optional<qsizetype> hitPosition(const QString& text, const QString& pattern);
    // The text from the word before the one holding the first hit; the whole text without a hit.
    static QString sampleOfText(const QString& text, const QString& pattern);
    // The "content" of the element's first message, none when it has none.
    static std::optional<QString> firstMessageContent(const QJsonObject& element);
    // Sorts the entries by the 64-bit number under `key`, larger first; equal ones keep their order.
    static void sortNewestFirst(QVariantList& entries, const QString& key);
};
