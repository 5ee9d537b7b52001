#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

#include <memory>

class QXThemeManager;
namespace ui {
class ActivityIndicatorView;
}

// The last row of search results: one line of text in the contact-cell colours and, while a
// search runs, a spinner at its left. Its state sets both: 0 searching ("Wyszukiwanie..."),
// 1 more results ("Więcej wyników..."), 2 no results ("Brak wyników"), 3 nothing; other values
// change neither.
class QXSearchPlaceholderCell : public QXTableViewCell {
public:
    enum State { Searching = 0, MoreResults = 1, NoResults = 2, Empty = 3 };

    QXSearchPlaceholderCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXSearchPlaceholderCell() override;

    int state() const { return state_; }
    void setState(int state);
    QString text() const { return text_; }
    void setText(const QString& text);
    bool isActive() const;
    ui::ActivityIndicatorView* activityIndicator() const { return activityIndicator_; }

    std::shared_ptr<QXThemeManager> themeManager() const;
    void updateTheme();
    void drawContentRect(const QRectF& rect) override;

private:
    int state_ = Searching;
    QString text_;
    ui::ActivityIndicatorView* activityIndicator_ = nullptr;
    QXThemeChangeObserver themeObserver_;
};
