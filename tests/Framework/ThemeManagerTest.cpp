/*
 * Checks how theme colours and images are looked up: first in the wanted theme, then in the
 * default one, and for images at last by the key itself. Most tests feed a manager with small JSON
 * descriptions of their own, so that the fallback order, the caching of descriptions and the
 * change notification can be followed exactly. The last test uses the descriptions that come with
 * the application and compares them with a full list of key constants. Image tests add a temporary
 * folder to the process-wide search paths and restore them afterwards.
 */
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace {

// Builds the expected value from 0 to 255 channels and an alpha from 0 to 1. Going through the
// 8-bit form rounds both sides of a comparison alike, so small float differences do not matter.
QRgb themeRgba(int r, int g, int b, float a)
{
    return QColor::fromRgbF(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a).rgba();
}

// Brings a colour under test into the same 8-bit form as themeRgba, so that the two can be
// compared as plain numbers.
QRgb themeRgbaOf(const ui::Color& color)
{
    return color.qColor().rgba();
}

// Theme descriptions given by the test instead of the resources.
class FixtureThemeManager : public QXThemeManager {
public:
    // Keyed by theme number: 0 is the default theme and 1 the night theme. A number left out
    // stands for a theme whose description cannot be found.
    std::map<std::int32_t, QJsonObject> descriptions;
    // Counts every request, including those that find nothing, which is how the caching test tells
    // a kept description from one sought again.
    std::map<std::int32_t, int> reads;

    // Takes the place of reading a description from the resources. The manager's own lookup,
    // fallback and caching code still runs on top of it, so that is what the tests exercise.
    std::optional<QJsonObject> readPlistFileForTheme(std::int32_t theme) override
    {
        ++reads[theme];
        const auto found = descriptions.find(theme);
        if (found == descriptions.end())
            return std::nullopt;
        return found->second;
    }
};

// Text that does not parse gives an empty object instead of an error, so a typing mistake in a
// test's JSON shows up as missing keys.
QJsonObject themeDescription(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Test images live in a folder of their own, searched after the application's images.
class ThemeImages {
public:
    // The old paths are copied before the new folder is added, so the destructor can put back
    // exactly what was there. Clearing the cache makes the next lookups search the folders again.
    ThemeImages() : previous_(ui::Image::searchPaths())
    {
        ui::Image::addSearchPath(dir_.path());
        ui::Image::clearCache();
    }
    // Runs before the members are destroyed, so the search path is restored while the folder still
    // exists. The cache is emptied as well, or later tests could still be handed images from this
    // folder.
    ~ThemeImages()
    {
        ui::Image::setSearchPaths(previous_);
        ui::Image::clearCache();
    }
    // One flat colour per file lets a test tell from a single pixel which file was loaded. A
    // failed save ends only this helper, but it still marks the test as failed.
    void add(const QString& fileName, QColor color)
    {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(dir_.filePath(fileName)));
    }

private:
    QStringList previous_;
    QTemporaryDir dir_;
};

TEST(ThemeManager, DecodesColourTextsByPosition)
{
    // Pairs a colour text with the colour it must give; an empty expectation means that the text
    // is refused.
    struct Case {
        const char* text;
        std::optional<QRgb> expected; // none: no colour, the caller falls back
    };
    // The fields are found by place, not by their separators: red starts at character 2, green at
    // 7, blue at 12 and alpha at 17, counted from 0. That is why the second text, with letters in
    // place of the hash and commas, reads the same as the first.
    const Case cases[] = {
        {"# 048, 048, 055, 0.5", themeRgba(48, 48, 55, 0.5f)},
        {"xx048yy048zz055ww0.5", themeRgba(48, 48, 55, 0.5f)},
        {"# 255, 000, 128, 1.0", themeRgba(255, 0, 128, 1.0f)},
        // Exactly 17 characters: no alpha, a transparent colour.
        {"# 010, 020, 030, ", themeRgba(10, 20, 30, 0.0f)},
        // Leading blanks are skipped and reading stops at the first non-number character.
        {"#   7,  42, 1x9, 1", themeRgba(7, 42, 1, 1.0f)},
        {"# abc, 020, 030, 1", themeRgba(0, 20, 30, 1.0f)},
        // Out-of-range values are held to the colour range.
        {"# 999, 000, 000, 7", themeRgba(255, 0, 0, 1.0f)},
        // Shorter than the format: no colour at all.
        {"# 010, 020, 030,", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const ui::Color color = QXThemeManager::colorDecodedFromString(QString::fromLatin1(c.text));
        // Validity is compared first, because a refused text has no channels worth comparing. It
        // also keeps the transparent colour of the 17-character text apart from no colour at all.
        EXPECT_EQ(color.isValid(), c.expected.has_value()) << c.text;
        if (c.expected) {
            EXPECT_EQ(themeRgbaOf(color), *c.expected) << c.text;
        }
    }
}

// Each key stands for one situation: in both themes, only in the default one, unreadable at night,
// in neither, or only at night. The unreadable entry, "short", has 5 characters where at least 17
// are needed, so it decodes to no colour and the lookup goes on to the default theme's 1, 2, 3.
TEST(ThemeManager, NightColoursFallBackToTheDefaultTheme)
{
    FixtureThemeManager manager;
    manager.descriptions[0] = themeDescription(R"({"Colors": {
        "kQXThemeChatBackgroundColor": "# 255, 255, 255, 1.0",
        "kQXThemeChatMineTextColor":   "# 010, 010, 010, 1.0",
        "kQXThemeArchiveBackgroundColor": "# 001, 002, 003, 1.0"}})");
    manager.descriptions[1] = themeDescription(R"({"Colors": {
        "kQXThemeChatBackgroundColor": "# 020, 020, 022, 1.0",
        "kQXThemeArchiveBackgroundColor": "short",
        "kQXThemeLifeBackgroundColor": "# 030, 030, 030, 1.0"}})");

    // No theme has been set yet, so this reads the default one.
    EXPECT_EQ(themeRgbaOf(manager.colorNamed(kQXThemeChatBackgroundColor)), themeRgba(255, 255, 255, 1));
    manager.setActiveTheme(QXThemeManager::kNightTheme);
    EXPECT_EQ(themeRgbaOf(manager.colorNamed(kQXThemeChatBackgroundColor)), themeRgba(20, 20, 22, 1));
    // Only in the default theme.
    EXPECT_EQ(themeRgbaOf(manager.colorNamed(kQXThemeChatMineTextColor)), themeRgba(10, 10, 10, 1));
    // A night entry too short to read falls back as a missing one does.
    EXPECT_EQ(themeRgbaOf(manager.colorNamed(kQXThemeArchiveBackgroundColor)), themeRgba(1, 2, 3, 1));
    // In neither theme; and a night-only key is not found from the default theme.
    EXPECT_FALSE(manager.colorNamed(kQXThemeAvatarShadowColor).isValid());
    EXPECT_FALSE(manager.colorNamedForTheme(kQXThemeLifeBackgroundColor, 0).isValid());
    // A number that names no theme reads like a theme without a themeDescription.
    EXPECT_EQ(themeRgbaOf(manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 7)),
              themeRgba(255, 255, 255, 1));
}

TEST(ThemeManager, DescriptionsAreReadOnceAndMissingOnesSoughtAgain)
{
    FixtureThemeManager manager;
    // An empty colour list is still a description: no key is found in it, but it counts as read
    // and is kept.
    manager.descriptions[0] = themeDescription(R"({"Colors": {}})");
    manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 0);
    manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 0);
    // Night has no description here, so both calls look for one, find none and turn to the default
    // theme, which is already held.
    manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 1);
    manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 1);
    // Four lookups, all of which need the default theme in the end, cost one read of it. The night
    // theme is asked for twice because a failed read is not remembered, so a description that
    // turns up later can still be used.
    EXPECT_EQ(manager.reads[0], 1);
    EXPECT_EQ(manager.reads[1], 2);
    // Holds the descriptions read so far, under theme names instead of numbers; a theme that could
    // not be read leaves no entry.
    EXPECT_TRUE(manager.themesData().contains(QStringLiteral("QXThemeDefault")));
    EXPECT_FALSE(manager.themesData().contains(QStringLiteral("QXThemeNight")));
}

TEST(ThemeManager, ImagesFallBackFromNightToDefaultToTheKeyItself)
{
    // Declared before the manager, so the folder and its search path outlive every lookup made
    // here.
    ThemeImages images;
    images.add(QStringLiteral("test-arrow-day.png"), Qt::red);
    images.add(QStringLiteral("test-arrow-night.png"), Qt::blue);
    images.add(QStringLiteral("test-star-day.png"), Qt::green);
    // Named like a key and mentioned in neither description, so it can be reached only by the last
    // step of the lookup.
    images.add(QStringLiteral("kQXThemeSearchBarIconImage.png"), Qt::yellow);

    FixtureThemeManager manager;
    // The three entries differ on purpose: a file with its extension, one without, and one naming
    // a file that was never made.
    manager.descriptions[0] = themeDescription(R"({"Images": {
        "kQXThemeArrowImage": "test-arrow-day.png",
        "kQXThemeFavoriteStarImage": "test-star-day",
        "kQXThemeAddButtonImage": "test-missing-day.png"}})");
    // The star entry names a file that does not exist. Having an entry is therefore not enough;
    // the image must load, or the lookup moves on.
    manager.descriptions[1] = themeDescription(R"({"Images": {
        "kQXThemeArrowImage": "test-arrow-night.png",
        "kQXThemeFavoriteStarImage": "test-star-night-missing.png"}})");
    // From here on, lookups without a theme number start from the night theme.
    manager.setActiveTheme(QXThemeManager::kNightTheme);

    // A missing image gives an invalid colour, which equals none of the expected ones, so the
    // check fails cleanly instead of reading a pixel that is not there.
    const auto pixel = [](const ui::Image& image) {
        return image.isNull() ? QColor() : image.qImage().pixelColor(0, 0);
    };
    // Both themes have this key and both files exist. Blue shows that the active theme wins, and
    // the next line shows that naming theme 0 passes it over.
    EXPECT_EQ(pixel(manager.imageNamed(kQXThemeArrowImage)), QColor(Qt::blue));
    EXPECT_EQ(pixel(manager.imageNamedForTheme(kQXThemeArrowImage, 0)), QColor(Qt::red));
    // The night file does not exist: the default entry ("test-star-day", found as .png).
    EXPECT_EQ(pixel(manager.imageNamed(kQXThemeFavoriteStarImage)), QColor(Qt::green));
    // In no theme: the image named like the key.
    EXPECT_EQ(pixel(manager.imageNamed(kQXThemeSearchBarIconImage)), QColor(Qt::yellow));
    // Nothing anywhere.
    EXPECT_TRUE(manager.imageNamed(kQXThemeAddButtonImage).isNull());

    // File names come raw, without fallback.
    EXPECT_EQ(manager.filenameForImageNamed(kQXThemeArrowImage), QStringLiteral("test-arrow-night.png"));
    // The default theme does have an entry for this key, but the active night theme has not, and a
    // file name is not sought any further. The next check asks theme 0 directly and gets the name,
    // although no such file exists.
    EXPECT_TRUE(manager.filenameForImageNamed(kQXThemeAddButtonImage).isNull());
    EXPECT_EQ(manager.filenameForImageNamedForTheme(kQXThemeAddButtonImage, 0),
              QStringLiteral("test-missing-day.png"));
}

TEST(ThemeManager, EverySetPostsOnTheManagersOwnCentreOnly)
{
    FixtureThemeManager manager;
    EXPECT_EQ(manager.activeTheme(), QXThemeManager::kDefaultTheme);

    // These variables are declared before the registration whose callback writes to them, so they
    // are still alive for as long as it can be called.
    std::vector<std::int32_t> seen;
    const void* sender = nullptr;
    fnd::ObserverRegistration own(
        manager.notificationCenter(),
        manager.notificationCenter().addObserver(kQXThemeChangedNotification, nullptr,
                                                 [&](const fnd::Notification& n) {
                                                     // Asks the manager for the theme during the callback
                                                     // instead of after it. The values show that the new
                                                     // theme is already in place when observers hear of
                                                     // the change, so they may look up colours at once.
                                                     seen.push_back(manager.activeTheme());
                                                     sender = n.object;
                                                 }));
    // A second observer on the process-wide centre listens for the same name. It must stay at
    // zero, since someone who registers there would wait in vain.
    int onDefaultCentre = 0;
    fnd::ObserverRegistration other(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            kQXThemeChangedNotification, nullptr, [&](const fnd::Notification&) { ++onDefaultCentre; }));

    manager.setActiveTheme(QXThemeManager::kNightTheme);
    manager.setActiveTheme(QXThemeManager::kNightTheme);
    manager.setActiveTheme(QXThemeManager::kDefaultTheme);
    // Setting night twice posts twice: the manager does not compare the new theme with the old, so
    // an observer must cope with a notification that changes nothing.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 1, 0}));
    // The sender is the manager itself, so an observer can get the active theme from the
    // notification alone.
    EXPECT_EQ(sender, &manager);
    EXPECT_EQ(onDefaultCentre, 0);
    EXPECT_NE(&manager.notificationCenter(), &fnd::NotificationCenter::defaultCenter());
}

TEST(ThemeManager, BundledThemesLoadAndCoverEveryColourKey)
{
// Pairs a constant with its own name as text. The checks below can then compare the two and name
// the key that failed.
#define KEY(name) std::pair<QString, const char*>(name, #name)
    // A new colour key needs an entry here, one in the bundled day theme and a higher count below.
    // The checks look from both sides, so leaving out one of these steps makes the test fail.
    const std::pair<QString, const char*> colorKeys[] = {
        KEY(kQXThemeContactCellBackgroundColor), KEY(kQXThemeContactCellBackgroundColorHighlighted),
        KEY(kQXThemeContactCellTopLineColor), KEY(kQXThemeContactCellBottomLineColor),
        KEY(kQXThemeContactCellShowNameColor), KEY(kQXThemeContactCellShowNameColorHighlighted),
        KEY(kQXThemeContactCellStatusDescriptionColor),
        KEY(kQXThemeContactCellStatusDescriptionColorHighlighted),
        KEY(kQXThemeContactsListBackgroundColor), KEY(kQXThemeContactsListSearchBarBackgroundColor),
        KEY(kQXThemeContactsListNoContactsTextColor), KEY(kQXThemeContactsListSearchBarButtonTintColor),
        KEY(kQXThemeRecentListCellBackgroundColor), KEY(kQXThemeRecentListCellBackgroundHighlightedColor),
        KEY(kQXThemeRecentListCellTopLineColor), KEY(kQXThemeRecentListCellBottomLineColor),
        KEY(kQXThemeRecentListCellShowNameColor), KEY(kQXThemeRecentListCellShowNameHighlightedColor),
        KEY(kQXThemeRecentListCellDetailTextColor), KEY(kQXThemeRecentListCellDetailTextHighlightedColor),
        KEY(kQXThemeRecentListCellTimestampColor), KEY(kQXThemeRecentListCellTimestampHighlightedColor),
        KEY(kQXThemeRecentListBackgroundColor), KEY(kQXThemeRecentNoConversationsBackgroundColor),
        KEY(kQXThemeRecentNoConversationsTextColor), KEY(kQXThemeRecentTopBackgroundColor),
        KEY(kQXThemeRecentSectionHeaderTopBorderColor), KEY(kQXThemeRecentSectionHeaderGradientTopColor),
        KEY(kQXThemeRecentSectionHeaderGradientBottomColor), KEY(kQXThemeRecentSectionHeaderTextColor),
        KEY(kQXThemeRecentSectionHeaderTextShadowColor), KEY(kQXThemeChatMineTextColor),
        KEY(kQXThemeChatTheirTextColor), KEY(kQXThemeChatMineBackgroundColor),
        KEY(kQXThemeChatTheirBackgroundColor), KEY(kQXThemeChatMineShowNameColor),
        KEY(kQXThemeChatTheirShowNameColor), KEY(kQXThemeChatMineTimestampColor),
        KEY(kQXThemeChatTheirTimestampColor), KEY(kQXThemeChatTopLineColor),
        KEY(kQXThemeChatBottomLineColor), KEY(kQXThemeChatBackgroundColor),
        KEY(kQXThemeChatMessageInputTextColor), KEY(kQXThemeMyStatusViewTopBackgroundColor),
        KEY(kQXThemeMyStatusViewStatusHistoryBackgroundColor), KEY(kQXThemeMyStatusViewShowNameTextColor),
        KEY(kQXThemeMyStatusViewShowNameTextShadowColor), KEY(kQXThemeMyStatusStatusPickerBackgroundColor),
        KEY(kQXThemeMyStatusStatusSheetBackgroundColor), KEY(kQXThemeChatPageDotColor), KEY(kQXThemeChatCurrentPageDotColor),
        KEY(kQXThemeContactCardViewBackgroundColor), KEY(kQXThemeContactCardShowNameColor),
        KEY(kQXThemeContactCardShowNameShadowColor), KEY(kQXThemeContactCardStatusDescriptionColor),
        KEY(kQXThemeContactCardStatusDescriptionShadowColor), KEY(kQXThemeContactCardLabelColor),
        KEY(kQXThemeContactCardButtonBarColor), KEY(kQXThemeContactCardButtonStripColor),
        KEY(kQXThemeContactInfoFieldBackgroundColor), KEY(kQXThemeContactInfoFieldDimmedBackgroundColor),
        KEY(kQXThemeContactInfoFieldBorderColor), KEY(kQXThemeContactInfoFieldTextColor),
        KEY(kQXThemePubDirSearchDarkBackgroundColor), KEY(kQXThemePubDirSearchLabelTextColor),
        KEY(kQXThemePubDirSearchLabelTextShadowColor), KEY(kQXThemeAddContactBackgroundColor),
        KEY(kQXThemeAddContactLabelTextColor), KEY(kQXThemeAddContactLabelShadowColor),
        KEY(kQXThemeAddContactDetailsBackgroundColor), KEY(kQXThemeAddContactDetailsLightLineColor),
        KEY(kQXThemeAddContactDetailsDarkLineColor), KEY(kQXThemeAddContactDetailsDimmedFieldColor),
        KEY(kQXThemeAddContactDetailsShowNameColor), KEY(kQXThemeAddContactDetailsShowNameShadowColor),
        KEY(kQXThemeEdiscBackgroundColor), KEY(kQXThemeEdiscCellBackgroundColor),
        KEY(kQXThemeEdiscCellHighlightedBackgroundColor), KEY(kQXThemeEdiscCellTopLineColor),
        KEY(kQXThemeEdiscCellBottomLineColor), KEY(kQXThemeEdiscCellTextColor),
        KEY(kQXThemeEdiscCellTextHighlightedColor), KEY(kQXThemeEdiscCellTextUncachedColor),
        KEY(kQXThemeEdiscCellDetailTextColor), KEY(kQXThemeEdiscStatusBarTextColor),
        KEY(kQXThemeConferenceInvitationBackgroundColor),
        KEY(kQXThemeConferenceInvitationCellActiveTextColor),
        KEY(kQXThemeConferenceInvitationCellInactiveTextColor), KEY(kQXThemeArchiveBackgroundColor),
        KEY(kQXThemeArchiveCellBackgroundHighlightedColor), KEY(kQXThemeArchiveCellLabelColor),
        KEY(kQXThemeArchiveCellLabelHighlightedColor), KEY(kQXThemeArchiveCellTimestampColor),
        KEY(kQXThemeArchiveCellTimestampHighlightedColor), KEY(kQXThemeArchiveCellTopLineColor),
        KEY(kQXThemeArchiveCellBottomLineColor), KEY(kQXThemeArchiveLoadingTextColor),
        KEY(kQXThemeExternalAppsNotificationBackgroundColor),
        KEY(kQXThemeExternalAppsNotificationCellActiveTextColor),
        KEY(kQXThemeExternalAppsNotificationCellInactiveTextColor), KEY(kQXThemeSettingsBackgroundColor),
        KEY(kQXThemeSettingsSectionHeaderTextColor), KEY(kQXThemeSettingsSectionHeaderTextShadowColor),
        KEY(kQXThemeSettingsSectionFooterTextColor), KEY(kQXThemeSettingsSectionFooterTextShadowColor),
        KEY(kQXThemeStatusBarGradientTopColor), KEY(kQXThemeStatusBarGradientBottomColor),
        KEY(kQXThemeStatusBarTopLineColor), KEY(kQXThemeNavigationBarTopLineColor),
        KEY(kQXThemeNavigationBarBottomLineColor), KEY(kQXThemeMyStatusBarTextColor),
        KEY(kQXThemeMyStatusBarTextShadowColor), KEY(kQXThemeMyStatusBarStatusDescriptionTextColor),
        KEY(kQXThemeMyStatusBarStatusDescriptionTextShadowColor), KEY(kQXThemeChatsLinkViewMainTextColor),
        KEY(kQXThemeChatsLinkViewSubTextColor), KEY(kQXThemeChatsLinkViewActiveTextColor),
        KEY(kQXThemeChatsLinkViewPreviewTitleColor), KEY(kQXThemeChatsLinkViewPreviewLinkColor),
        KEY(kQXThemeChatsLinkViewPreviewDescriptionColor), KEY(kQXThemeChatsLinkViewSoloLinkColor),
        KEY(kQXThemeChatsLinkViewEdiscLinkInactiveColor), KEY(kQXThemeChatsLinkViewEdiscLinkActiveColor),
        KEY(kQXThemeChatsLinkViewNotificationDescriptionInactiveColor),
        KEY(kQXThemeChatsLinkViewNotificationDescriptionActiveColor),
        KEY(kQXThemeChatsLinkViewNotificationThumbnailBackgroundColor),
        KEY(kQXThemeChatsLinkViewEmbeddedImageDescriptionColor),
        KEY(kQXThemeChatsLinkViewEmbeddedImageTitleColor), KEY(kQXThemeChatsLinkViewGiftTitleColor),
        KEY(kQXThemeChatsLinkViewGiftDescriptionColor), KEY(kQXThemeChatsLinkViewBackgroundHighlightedColor),
        KEY(kQXThemeAvatarShadowColor), KEY(kQXThemeWebViewLoadingBackgroundColor),
        KEY(kQXThemeNewEmoticonLabelHighlightedBackgroundColor), KEY(kQXThemeSearchBarTextFieldColor),
        KEY(kQXThemeLoginFieldBackgroundColor), KEY(kQXThemeLoginFieldBorderColor), KEY(kQXThemeLoginFieldTextColor),
        KEY(kQXThemeChangeStatusButtonTextColor), KEY(kQXThemeChangeStatusButtonTextShadowColor),
        KEY(kQXThemeEmoticonsKeyboardBackgroundTopColor), KEY(kQXThemeEmoticonsKeyboardBackgroundBottomColor),
        KEY(kQXThemeEmoticonsKeyboardDarkLineColor), KEY(kQXThemeEmoticonsKeyboardLightLineColor),
        KEY(kQXThemeEmoticonsKeyboardKeyTopColor), KEY(kQXThemeEmoticonsKeyboardKeyBottomColor),
        KEY(kQXThemeEmoticonsKeyboardKeyLineColor), KEY(kQXThemeEmoticonsKeyboardKeyPressedTopColor),
        KEY(kQXThemeEmoticonsKeyboardPageDotColor), KEY(kQXThemeEmoticonsKeyboardCurrentPageDotColor),
        KEY(kQXThemeLifeBackgroundColor), KEY(kQXThemeLifeTopBarBackgroundColor),
        KEY(kQXThemeLifeCellBackgroundColor), KEY(kQXThemeLifeNewPostTextColor),
        KEY(kQXThemeLifeAccessoryButtonBackgroundColor), KEY(kQXThemeLifeAccessoryButtonTopLineColor),
        KEY(kQXThemeLifeAccessoryButtonBottomLineColor), KEY(kQXThemeLifeCellShowNameColor),
        KEY(kQXThemeLifeCellShowNameShadowColor), KEY(kQXThemeLifeCellHintColor),
        KEY(kQXThemeLifeCellDescriptionColor), KEY(kQXThemeLifeCellPostDescriptionColor),
        KEY(kQXThemeLifeCellTopLineColor), KEY(kQXThemeLifeCellBottomLineColor),
        KEY(kQXThemeLifeCellRepostShowNameColor), KEY(kQXThemeLifeCellRepostShowNameShadowColor),
        KEY(kQXThemeLifeCellRepostMessageColor), KEY(kQXThemeLifeCellRepostFillColor),
        KEY(kQXThemeLifePreviewDescriptionColor), KEY(kQXThemeLifeDragViewTextColor),
        KEY(kQXThemeLifeDragViewTextShadowColor), KEY(kQXThemeLifeCommentButtonBackgroundColor),
        KEY(kQXThemeLifeCommentButtonDimmedBackgroundColor), KEY(kQXThemeLifeCommentButtonContentColor),
        KEY(kQXThemeLifeCommentButtonBadgeTextColor), KEY(kQXThemeLifeEventBackgroundColor),
        KEY(kQXThemeLifeEventCommentCellBackgroundColor), KEY(kQXThemeLifeEventCommentCellTopLineColor),
        KEY(kQXThemeLifeEventCommentCellBottomLineColor),
        KEY(kQXThemeLifeEventCommentCellSenderShowNameColor), KEY(kQXThemeLifeEventCommentCellCommentColor),
        KEY(kQXThemeLifeEventCommentInputBackgroundColor), KEY(kQXThemeLifeEventCommentInputTextColor),
    };
    // The image keys follow the same rule as the colour keys, with a count of their own.
    const std::pair<QString, const char*> imageKeys[] = {
        KEY(kQXThemeChangeStatusButtonImage), KEY(kQXThemeChangeStatusButtonHighlightedImage),
        KEY(kQXThemeEmoticonsKeyboardSpaceImage),
        KEY(kQXThemeAddButtonImage), KEY(kQXThemeAddButtonSelectedImage),
        KEY(kQXThemeActionSheetAccessoryButtonImage), KEY(kQXThemeActionSheetAccessoryButtonSelectedImage),
        KEY(kQXThemeFavoriteStarImage), KEY(kQXThemeFavoriteStarSelectedImage), KEY(kQXThemeQXLogotypeImage),
        KEY(kQXThemeContactInfoIconEmailImage), KEY(kQXThemeContactInfoIconMobileImage),
        KEY(kQXThemeContactInfoIconNameImage), KEY(kQXThemeContactInfoIconQXNumberImage),
        KEY(kQXThemeContactInfoIconPhoneImage), KEY(kQXThemeContactInfoIconWebImage),
        KEY(kQXThemeLoginBackgroundPortraitImage), KEY(kQXThemeLoginBackgroundLandscapeImage),
        KEY(kQXThemeSelectedModuleIndicatorImage), KEY(kQXThemeArrowImage),
        KEY(kQXThemeSearchFieldBackgroundImage), KEY(kQXThemeSearchBarIconImage),
        KEY(kQXThemeLifeCellAccessoryButtonIconImage), KEY(kQXThemeLifeCommentButtonCommentsIconImage),
        KEY(kQXThemeLifeNewPostTextFieldBackgroundImage),
        KEY(kQXThemeLifeEventCommentInputTextFieldBackgroundImage),
        KEY(kQXThemeChatMessageInputTextFieldBackgroundImage),
    };
#undef KEY
    // The expected counts are written out so that a key dropped by mistake from a list and from
    // the theme together is still noticed.
    EXPECT_EQ(std::size(colorKeys), 183u);
    EXPECT_EQ(std::size(imageKeys), 27u);
    EXPECT_EQ(kQXThemeChangedNotification, QStringLiteral("kQXThemeChangedNotification"));

    // The plain manager, not the fixture, so the descriptions are read from the application's own
    // resources.
    QXThemeManager manager;
    const QJsonObject day = manager.themeDictionaryForTheme(QXThemeManager::kDefaultTheme);
    const QJsonObject night = manager.themeDictionaryForTheme(QXThemeManager::kNightTheme);
    // Without the descriptions each check in the loops below would fail for the same reason, so
    // the test stops here instead.
    ASSERT_FALSE(day.isEmpty());
    ASSERT_FALSE(night.isEmpty());
    // The day theme has as many colours as the list has keys, and the loop finds each key in it.
    // Together this leaves no room for an entry in the theme that no constant stands for.
    EXPECT_EQ(day.value(QStringLiteral("Colors")).toObject().size(), 183);
    EXPECT_EQ(day.value(QStringLiteral("Images")).toObject().size(), 27);
    for (const auto& [key, name] : colorKeys) {
        // A constant's text must be its own name. A copied line with the old text would otherwise
        // look up another key's colour without notice.
        EXPECT_EQ(key, QLatin1String(name));
        // The default theme has nothing to fall back to, so this proves that it has a readable
        // entry for the key.
        EXPECT_TRUE(manager.colorNamedForTheme(key, 0).isValid()) << name;
        // A night lookup may be answered by the default theme, so this shows that the key gives a
        // colour at night, not that the night theme has its own entry.
        EXPECT_TRUE(manager.colorNamedForTheme(key, 1).isValid()) << name;
    }
    for (const auto& [key, name] : imageKeys) {
        EXPECT_EQ(key, QLatin1String(name));
        // Asked only of the default theme, because a night theme without an entry falls back to it
        // when the image is loaded. The check is for a file name and loads no image.
        EXPECT_FALSE(manager.filenameForImageNamedForTheme(key, 0).isEmpty()) << name;
    }
    // The night theme is dark where the day theme is light.
    EXPECT_GT(manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 0).qColor().lightnessF(),
              manager.colorNamedForTheme(kQXThemeChatBackgroundColor, 1).qColor().lightnessF());
}

} // namespace
