/*
 * Builds a search bar out of child views and keeps the settings that shape them. Plain getters and
 * a few setters work inline on the stored members, while the other operations are only declared
 * here. Screens can reach the field, the background and the cancel button directly through
 * accessors. News of editing goes out through a weakly held SearchBarDelegate, and a private
 * nested FieldDelegate is owned by the bar itself.
 */
#pragma once

#include "platform/ui/BarStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>

namespace ui {

class BarItemButton;
class ImageView;
class Label;
class SegmentedControl;
class TextField;

// Used together with a ControlState in setImageForSearchBarIconState, so an image is chosen per
// icon and per state.
enum class SearchBarIcon { Search, Clear, Bookmark, ResultsList };

// A search field on a tinted bar, with an optional cancel button, prompt and scope bar. Every
// change of the text (typed, cleared or set in code) reaches the delegate's
// searchBarTextDidChange.
//
// Observable key: "text".
class SearchBar : public View, public TextInputTraits {
public:
    explicit SearchBar(const QRectF& frame = QRectF(0, 0, 320, 44));
    ~SearchBar() override;

    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& prompt);
    bool showsCancelButton() const { return showsCancelButton_; }
    // Forwards to the animated form with false, so both ways of switching the button share one
    // implementation.
    void setShowsCancelButton(bool shows) { setShowsCancelButtonAnimated(shows, false); }
    void setShowsCancelButtonAnimated(bool shows, bool animated);
    bool showsBookmarkButton() const { return showsBookmarkButton_; }
    void setShowsBookmarkButton(bool shows) { showsBookmarkButton_ = shows; }
    bool showsScopeBar() const { return showsScopeBar_; }
    void setShowsScopeBar(bool shows);
    QStringList scopeButtonTitles() const { return scopeTitles_; }
    void setScopeButtonTitles(const QStringList& titles);
    qsizetype selectedScopeButtonIndex() const;
    void setSelectedScopeButtonIndex(qsizetype index);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    void setSearchFieldBackgroundImageForState(const Image& image, ControlState state);
    void setImageForSearchBarIconState(const Image& image, SearchBarIcon icon, ControlState state);

    std::weak_ptr<SearchBarDelegate> delegate() const { return delegate_; }
    // Held weakly: the caller must keep the delegate alive by its own shared pointer, and once
    // that is gone lock() on this one gives null.
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // The parts (screens restyle them).
    TextField* searchField() const { return field_; }
    ImageView* backgroundView() const { return background_; }
    // Not inline like the two accessors above, because cancelButton_ is a BarItemButton, which is
    // only forward-declared here and so cannot be converted to Button* in this header.
    Button* cancelButton() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    bool isEditing() const;

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    QVariant valueForKey(const QString& key) const override;

protected:
    void textInputTraitsDidChange() override;

private:
    class FieldDelegate;
    friend class FieldDelegate;
    void updateBackground();
    void fieldTextChanged();

    TextField* field_ = nullptr;
    ImageView* background_ = nullptr;
    ImageView* searchIcon_ = nullptr;
    BarItemButton* cancelButton_ = nullptr;
    Label* promptLabel_ = nullptr;
    SegmentedControl* scopeBar_ = nullptr;
    QString prompt_;
    // The three optional parts start switched off, so a new bar reports no cancel button, bookmark
    // button or scope bar.
    bool showsCancelButton_ = false;
    bool showsBookmarkButton_ = false;
    bool showsScopeBar_ = false;
    QStringList scopeTitles_;
    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_;
    bool translucent_ = false;
    // A shared pointer can hold this class while it is still incomplete, and owning it here keeps
    // it alive at least as long as the bar.
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

} // namespace ui
