/*
 * Puts the older message cells into a window 320 wide and checks their measured sizes, their drawn
 * pixels and their answers to touches. The shared fixture supplies the window, a hand-driven clock
 * and a list of the addresses the application was asked to open. A typical test fills a cell,
 * measures its row height, shows it, then renders it and looks for a colour inside a rectangle
 * that the cell itself reports. Touch tests also advance the clock, since a tap, a double tap and
 * a long press are told apart by elapsed time.
 */
#include "modules/chats/oldcells/QXChatsMessagesCGTableViewCell.h"
#include "modules/chats/oldcells/QXChatsMessagesCTTableViewCell.h"
#include "modules/chats/oldcells/QXChatsMessagesGiftTableViewCell.h"
#include "modules/status/QXImageControllerRequest.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/ViewOutline.h"

#include <gtest/gtest.h>

namespace {

// One flat colour and a size of the caller's choice let a test recognise the picture later, either
// by its hue in a rendering or by its dimensions.
ui::Image solid(int width, int height, Qt::GlobalColor color)
{
    QImage bitmap(width, height, QImage::Format_ARGB32);
    bitmap.fill(color);
    return ui::Image(bitmap);
}

// Whether some pixel of a rectangle of the picture is mostly of the colour's hue.
bool anyPixel(const QImage& image, const QRectF& rect, const std::function<bool(const QColor&)>& test)
{
    // The rectangle is rounded outwards to whole pixels, then cut to the image so that pixelColor
    // is not asked for a point outside. An empty or outlying rectangle runs no loop and gives
    // false, so a check for absence means something only when the rectangle lies in the picture.
    const QRect area = rect.toAlignedRect().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Pure blue text is softened at its edges, so the limits leave room for blended pixels while
// white, grey and black all fail one of them.
bool isBlue(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
// The alpha test matters because a fully transparent pixel reads as black and would pass for text.
// The yellow test bubble has a lightness of about 127, just above the limit, so it does not count
// as dark.
bool isDark(const QColor& c) { return c.alpha() > 0 && c.lightness() < 120; }

// Stands in for the shared image controller: it answers from one settable picture and records what
// the cell asks for. With the picture left null, a request finds nothing cached and the cell has
// to wait for a callback made by the test.
class FakeGiftImages : public QXImageControllerInterface {
public:
    ui::Image imageForRequest(const std::shared_ptr<QXImageRequest>& request) override
    {
        // Holding the shared pointer keeps the request alive, so the test can read its address and
        // listener after the cell's call has returned.
        requests.push_back(request);
        return cached;
    }
    // These pointers are kept for comparison only. The test reads them after the cell has been
    // deleted, so they must not be dereferenced.
    void unregisterListener(QXImageControllerListener* listener) override { unregistered.push_back(listener); }
    ui::Image imageByMultiblyingWithRGB(const ui::Image& image, float) override { return image; }
    ui::Image cached;
    std::vector<std::shared_ptr<QXImageRequest>> requests;
    std::vector<QXImageControllerListener*> unregistered;
};

// Prepares the process-wide user interface state for one test and puts it back afterwards.
// Anything set globally in SetUp needs its counterpart in TearDown, or it leaks into later tests.
class OlderCellsDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        // The opener captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed. Returning true reports the address as opened without leaving the test.
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // A test that stops early may leave a sheet open. The loop ends only when none is visible,
        // so each sheet raised here needs a button with this title.
        while (ui::TestDriver::visibleActionSheet())
            ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj"));
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        ui::Application::sharedApplication().setURLOpener({});
        window.reset();
        ui::View::setAnimationsEnabled(true);
    }

    // Gives the cell its final frame before the layout pass, because the rectangles the tests ask
    // for depend on it. The concrete type is returned so that calls can be chained without a cast.
    template <typename Cell>
    Cell* show(Cell* cell, qreal height)
    {
        cell->setFrame(QRectF(0, 0, 320, height));
        window->addSubview(cell);
        ui::TestDriver::layout();
        return cell;
    }

    QXChatsMessagesCTTableViewCell* textCell(const QString& text)
    {
        auto* cell = new QXChatsMessagesCTTableViewCell(ui::TableViewCellStyle::Default,
                                                        QStringLiteral("QXChatsMessagesCTTableViewCell"));
        const auto prepared = QXChatsMessagesCTTableViewCell::prepareMessage(text);
        cell->setPreparedMessage(prepared);
        // Measured at 320, the same width that show() gives the cell, so the text wraps in the
        // drawing just as it did in the measurement.
        const qreal height = QXChatsMessagesCTTableViewCell::cellHeightForWidthPreparedMessageFont(
            320, *prepared, QXChatsMessagesTableViewCell::messageFont());
        return show(cell, height);
    }

    // A point inside the first line of a range of the message.
    static QPointF pointIn(QXChatsMessagesCTTableViewCell* cell, const ui::Range& range)
    {
        // A range that wraps has one rectangle per line, and the first is enough to aim at. If
        // there is none, the point falls back to (0, 0), the corner of the cell.
        const auto rects = cell->rectsForRange(range);
        return rects.isEmpty() ? QPointF() : rects.first().center();
    }

    // Time stands still unless a test advances it, which makes gesture delays exact. Being
    // declared first, the clock is built before the window and destroyed after it.
    fnd::ScopedManualClock clock;
    std::unique_ptr<ui::Window> window;
    // Filled by the opener from SetUp in the order of the calls. Tests that loop over cases clear
    // it at the start of each one.
    QList<QUrl> opened;
};

// Exact heights depend on the font, so each text gets a lower and an upper bound in multiples of
// the line height. The last text has 400 lines and must be cut: with a line height of 15, for
// instance, it may measure between 1961.5 and 1984, not 6000.
TEST_F(OlderCellsDrawingTest, PlainMessagesAreMeasuredToTheWidthLeftAndNoTallerThanARow)
{
    const ui::Font& font = QXChatsMessagesTableViewCell::messageFont();
    const qreal fontHeight = QXChatsMessagesTableViewCell::messageFontHeight();
    const struct {
        QString text;
        qreal minHeight, maxHeight;
    } cases[] = {
        {QString(), 0, 0},
        {QStringLiteral("krótko"), fontHeight, fontHeight * 1.5},
        {QStringLiteral("słowo ").repeated(40), fontHeight * 3, fontHeight * 12},
        {QStringLiteral("wiersz\n").repeated(400), 2009 - 2.5 * fontHeight - 10, 2009 - fontHeight - 10},
    };
    for (const auto& c : cases) {
        const QSizeF size = QXChatsMessagesBaseTableViewCell::sizeForPreparedMessage(c.text, font, fontHeight, 320);
        // The width is that of the row less 20, whatever the text, and this holds for the empty
        // message too.
        EXPECT_EQ(size.width(), 300) << c.text.left(20).toStdString();
        EXPECT_GE(size.height(), c.minHeight) << c.text.left(20).toStdString();
        EXPECT_LE(size.height(), c.maxHeight) << c.text.left(20).toStdString();
        // The row height can be had directly from the text or by way of the measured message
        // height. Both routes must agree, or the table would reserve a different height from the
        // one the cell fills.
        EXPECT_EQ(QXChatsMessagesTableViewCell::cellHeightForWidthPreparedMessageFont(320, c.text, font),
                  QXChatsMessagesTableViewCell::cellHeightForMessageHeight(size.height()));
    }
}

TEST_F(OlderCellsDrawingTest, PlainCellDrawsNameLeftTimeRightAndMessageBelowInsideItsBubble)
{
    auto* cell = new QXChatsMessagesCGTableViewCell(ui::TableViewCellStyle::Default,
                                                    QStringLiteral("QXChatsMessagesCGTableViewCell"));
    cell->setNameLabel(QStringLiteral("WWWWWW"));
    cell->setTimeLabel(QStringLiteral("12:34"));
    cell->setMessage(QStringLiteral("MMMMMMMM"));
    // The picture is deliberately taller than the row needed for one short line, so the check on
    // the drawing rectangle below sees the picture's 90 and not the height of the text.
    cell->setBubble(solid(40, 90, Qt::yellow));
    show(cell, QXChatsMessagesTableViewCell::cellHeightForWidthPreparedMessageFont(
                   320, cell->message(), QXChatsMessagesTableViewCell::messageFont()));

    // Ten are left free on both sides: 320 - 2 * 10 = 300.
    EXPECT_EQ(cell->labelsBounds().left(), 10);
    EXPECT_EQ(cell->labelsBounds().width(), 300);
    EXPECT_GE(cell->messageBounds().top(), cell->labelsBounds().bottom());
    EXPECT_TRUE(cell->bubbleBounds().contains(cell->messageBounds().united(cell->labelsBounds())));
    EXPECT_EQ(cell->bubbleDrawingRect().height(), 90) << "the bubble is drawn at least as tall as its picture";

    const QImage image = ui::TestDriver::renderView(cell);
    const QRectF labels = cell->labelsBounds();
    const QRectF rightHalf(labels.center().x(), labels.top(), labels.width() / 2, labels.height());
    // The width of the name in its own font tells where its last letter ends, and so where the
    // empty gap before the time begins.
    const qreal nameWidth = ui::sizeWithFont(cell->nameLabel(), QXChatsMessagesTableViewCell::nameFont()).width();
    // A strip four wide at each edge is enough, as the wide letters of the name start at the left
    // edge and the last digit of the time ends at the right one.
    EXPECT_TRUE(anyPixel(image, QRectF(labels.left(), labels.top(), 4, labels.height()), isDark)) << "name from the left";
    EXPECT_TRUE(anyPixel(image, QRectF(labels.right() - 4, labels.top(), 4, labels.height()), isDark)) << "time right-aligned";
    // The strip begins 2 after the name and ends 2 before the middle of the labels. Nothing dark
    // may lie there, which shows that the time keeps to the right half and the name is not
    // stretched.
    EXPECT_FALSE(anyPixel(image, QRectF(labels.left() + nameWidth + 2, labels.top(), rightHalf.left() - labels.left() - nameWidth - 4, labels.height()), isDark));
    EXPECT_TRUE(anyPixel(image, cell->messageBounds(), [](const QColor& c) { return c.alpha() > 0 && c.lightness() < 140; }));
}

// An object whose "picture" the cell's avatar follows.
class Sender : public fnd::Observable {
public:
    // Invalid until a picture is set, so a fresh sender answers the key with no picture at all.
    QVariant picture;
    QVariant valueForKey(const QString& key) const override
    {
        return key == QStringLiteral("picture") ? picture : fnd::Observable::valueForKey(key);
    }
    void setPicture(const ui::Image& image)
    {
        // Both calls must surround the assignment with the same key. Observers are told through
        // this pair, and writing to the field directly would leave the cell with its old avatar.
        willChangeValueForKey(QStringLiteral("picture"));
        picture = QVariant::fromValue(image);
        didChangeValueForKey(QStringLiteral("picture"));
    }
};

// Each picture has a size of its own, so the size alone tells which assignment reached the cell: 8
// for the initial value, 12 for an observed change, 20 for a change that must no longer arrive.
TEST_F(OlderCellsDrawingTest, AvatarFollowsTheObservedPictureAndCellsAreReusedByClassName)
{
    auto sender = std::make_shared<Sender>();
    sender->setPicture(solid(8, 8, Qt::red));
    auto cell = std::make_unique<QXChatsMessagesCGTableViewCell>(ui::TableViewCellStyle::Default, QString());
    cell->setAvatarObservable(sender, QStringLiteral("picture"));
    EXPECT_EQ(cell->avatar().size(), QSizeF(8, 8)) << "taken at once";
    sender->setPicture(solid(12, 12, Qt::blue));
    EXPECT_EQ(cell->avatar().size(), QSizeF(12, 12));
    // This sender has no picture. Moving the cell to it must end the observation of the first one,
    // although that one is still alive and still announces changes.
    auto other = std::make_shared<Sender>();
    cell->setAvatarObservable(other, QStringLiteral("picture"));
    sender->setPicture(solid(20, 20, Qt::blue));
    EXPECT_NE(cell->avatar().size(), QSizeF(20, 20)) << "the earlier source no longer writes";

    // The cells are built with an empty identifier or with none, so a name that comes back must
    // stem from the class and not from the constructor's argument. The plain base class has no
    // name to offer.
    const QXChatsMessagesBaseTableViewCell base(ui::TableViewCellStyle::Default, QString());
    const QXChatsMessagesCTTableViewCell text(ui::TableViewCellStyle::Default, QString());
    const QXChatsMessagesGiftTableViewCell gift(nullptr);
    const struct {
        const QXChatsMessagesBaseTableViewCell* cell;
        QString identifier;
    } cases[] = {{&base, QString()},
                 {cell.get(), QStringLiteral("QXChatsMessagesCGTableViewCell")},
                 {&text, QStringLiteral("QXChatsMessagesCTTableViewCell")},
                 {&gift, QStringLiteral("QXChatsMessagesGiftTableViewCell")}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cell->defaultReuseIdentifier(), c.identifier);
}

TEST_F(OlderCellsDrawingTest, WaitingShowsOneSpinnerAtTheBubbleCentre)
{
    auto* cell = new QXChatsMessagesCGTableViewCell(ui::TableViewCellStyle::Default,
                                                    QStringLiteral("QXChatsMessagesCGTableViewCell"));
    cell->setMessage(QStringLiteral("czekam"));
    show(cell, 60);
    cell->setWaiting(true);
    // The repeated call is intended. If it added a second spinner, one would remain after the
    // single setWaiting(false) below and the count of subviews would be 2.
    cell->setWaiting(true);
    ASSERT_TRUE(cell->spinner());
    EXPECT_EQ(cell->spinner()->center(), cell->bubbleBounds().center());
    qxtest::expectViewOutline(cell, QStringLiteral("older_cell_waiting"));
    cell->setWaiting(false);
    EXPECT_FALSE(cell->waiting());
    EXPECT_TRUE(cell->subviews().size() == 1) << "only the content view is left";
}

TEST_F(OlderCellsDrawingTest, AddressesAreDrawnBlueAndATapOpensTheTouchedOne)
{
    auto* cell = textCell(QStringLiteral("zobacz www.example.pl albo https://qx.test/a"));
    const auto& ranges = cell->preparedMessage()->urlRanges();
    ASSERT_EQ(ranges.size(), 2);
    const QImage image = ui::TestDriver::renderView(cell);
    EXPECT_TRUE(anyPixel(image, cell->rectsForRange(ranges[0]).first(), isBlue));
    // The first six characters are the word before the address, which shows that the blue is
    // limited to the range and not applied to the whole line.
    EXPECT_FALSE(anyPixel(image, cell->rectsForRange(ui::makeRange(0, 6)).first(), isBlue));

    const struct {
        QPointF at;
        QList<QUrl> expected;
    } cases[] = {
        {pointIn(cell, ui::makeRange(0, 6)), {}},
        {pointIn(cell, ranges[0]), {QUrl(QStringLiteral("http://www.example.pl"))}},
        {pointIn(cell, ranges[1]), {QUrl(QStringLiteral("https://qx.test/a"))}},
    };
    for (const auto& c : cases) {
        opened.clear();
        ui::TestDriver::touchDown(cell, c.at);
        // After 0.3 seconds the touch already counts as held and the address is marked, yet it is
        // still short enough for lifting the finger to open the address.
        clock->advance(fnd::seconds(0.3));
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(cell->touchedURLRange()) << "the touched address is highlighted";
            const QRectF touched = cell->rectsForRange(*cell->touchedURLRange()).value(0);
            // The highlight is looked for as a middle grey: red and green nearly equal, and red
            // between 60 and 200. Pure blue text fails with its red of 0, and a white ground with
            // 255.
            EXPECT_TRUE(anyPixel(ui::TestDriver::renderView(cell), touched, [](const QColor& c) {
                return c.alpha() > 0 && std::abs(c.red() - c.green()) < 10 && c.red() > 60 && c.red() < 200;
            }));
        }
        ui::TestDriver::touchUp(cell, c.at);
        // The opening is checked only after a further second, by which time the highlight must be
        // gone too.
        clock->advance(fnd::seconds(1));
        EXPECT_EQ(opened, c.expected);
        EXPECT_FALSE(cell->touchedURLRange());
    }

    // A finger that slides off the address opens nothing.
    opened.clear();
    ui::TestDriver::touchDown(cell, pointIn(cell, ranges[0]));
    ui::TestDriver::touchUp(cell, pointIn(cell, ui::makeRange(0, 6)));
    clock->advance(fnd::seconds(1));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OlderCellsDrawingTest, LongPressOnAnAddressOffersToOpenOrCopyIt)
{
    auto* cell = textCell(QStringLiteral("link: www.qx.test/x?y=1 i tyle"));
    const ui::Range address = cell->preparedMessage()->urlRanges().value(0);
    // The range has to take in the path and the query: 11 characters of host and 6 of "/x?y=1"
    // make 17.
    ASSERT_EQ(address.length, 17);
    // The pasteboard is filled with a marker before each case, so an unchanged marker proves that
    // nothing was copied. Copying gives the address as written, while opening adds the scheme.
    const struct {
        const char* button;
        QList<QUrl> opened;
        QString pasted;
    } cases[] = {
        {"Anuluj", {}, QStringLiteral("przed")},
        {"Otwórz", {QUrl(QStringLiteral("http://www.qx.test/x?y=1"))}, QStringLiteral("przed")},
        {"Kopiuj", {}, QStringLiteral("www.qx.test/x?y=1")},
    };
    for (const auto& c : cases) {
        opened.clear();
        ui::Pasteboard::generalPasteboard().setString(QStringLiteral("przed"));
        // The clock is handed over so that the driver can hold the finger down for a full second
        // of test time, in contrast to the 0.3 seconds of a tap.
        ui::TestDriver::longPress(cell, pointIn(cell, address), *clock, 1.0);
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_TRUE(sheet) << c.button;
        EXPECT_EQ(sheet->title(), QStringLiteral("www.qx.test/x?y=1"));
        EXPECT_EQ(cell->actionSheetURL(), sheet->title());
        QStringList titles;
        for (qsizetype i = 0; i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Otwórz"), QStringLiteral("Kopiuj"), QStringLiteral("Anuluj")}));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QString::fromUtf8(c.button)));
        clock->advance(fnd::seconds(1));
        EXPECT_EQ(opened, c.opened) << c.button;
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), c.pasted) << c.button;
        // The remembered address must be dropped whichever button was pressed, so that the next
        // sheet starts without it.
        EXPECT_TRUE(cell->actionSheetURL().isEmpty());
    }

    // The same press on the word "link" is the counterpart: its length alone must not bring up a
    // sheet.
    ui::TestDriver::longPress(cell, pointIn(cell, ui::makeRange(0, 4)), *clock, 1.0);
    EXPECT_FALSE(ui::TestDriver::visibleActionSheet()) << "no sheet away from an address";
}

TEST_F(OlderCellsDrawingTest, DoubleTapOffersCopyOfTheWholeMessage)
{
    auto* cell = textCell(QStringLiteral("raz\r\ndwa www.qx.test"));
    // The background is set before the first rendering, so that the later difference between the
    // two pictures comes from the highlight and not from the new colour.
    cell->setBackgroundColor(ui::Color::grayColor());
    const QImage before = ui::TestDriver::renderView(cell);
    // Both taps land on the first word, away from the address, so they can be taken as a double
    // tap without opening anything.
    const QPointF away = pointIn(cell, ui::makeRange(0, 3));
    ui::TestDriver::tap(cell, away);
    ui::TestDriver::tap(cell, away);
    clock->advance(fnd::seconds(1));
    EXPECT_TRUE(cell->isFirstResponder());
    EXPECT_TRUE(ui::MenuController::sharedMenuController().isMenuVisible());
    EXPECT_NE(ui::TestDriver::renderView(cell), before) << "the message is highlighted while the menu is up";
    EXPECT_TRUE(opened.isEmpty());

    // The menu asks the cell about each action by its selector name. A message can be read but not
    // edited, so copying alone is allowed.
    const struct {
        const char* action;
        bool allowed;
    } actions[] = {{"copy:", true}, {"paste:", false}, {"cut:", false}, {"select:", false}};
    for (const auto& a : actions)
        EXPECT_EQ(cell->canPerformActionWithSender(QString::fromLatin1(a.action), nullptr), a.allowed) << a.action;
    cell->copy(nullptr);
    // The whole message is copied, the address included, with the line break in its prepared form:
    // "\r\n" has become "\n".
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), QStringLiteral("raz\ndwa www.qx.test"));
    cell->resignFirstResponder();
}

TEST_F(OlderCellsDrawingTest, EmoticonsAreDrawnAtTheirPlaceInTheText)
{
    const QHash<QString, ui::Image> emots{{QStringLiteral(":)"), solid(16, 16, Qt::red)}};
    auto* cell = new QXChatsMessagesCTTableViewCell(ui::TableViewCellStyle::Default, QString());
    // The two characters of the code give way to one placeholder, so "ok :) ok" has its picture at
    // position 3 with length 1.
    const auto prepared = QXChatsMessagesCTTableViewCell::prepareMessageWithEmotsRegexEmotsDict(
        QStringLiteral("ok :) ok"), QRegularExpression(QStringLiteral(":\\)")), emots);
    cell->setPreparedMessage(prepared);
    show(cell, QXChatsMessagesCTTableViewCell::cellHeightForWidthPreparedMessageFont(
                   320, *prepared, QXChatsMessagesTableViewCell::messageFont()));
    const QRectF slot = cell->rectsForRange(ui::makeRange(3, 1)).value(0);
    // This has to stop the test, because an empty slot would leave the checks below without any
    // pixels to look at.
    ASSERT_FALSE(slot.isEmpty());
    EXPECT_NEAR(slot.width(), 16, 1);
    const QImage image = ui::TestDriver::renderView(cell);
    EXPECT_TRUE(anyPixel(image, slot, [](const QColor& c) { return c.red() > 200 && c.green() < 60; }));
    EXPECT_FALSE(anyPixel(image, cell->rectsForRange(ui::makeRange(0, 2)).value(0), [](const QColor& c) {
        return c.red() > 200 && c.green() < 60;
    }));
}

TEST_F(OlderCellsDrawingTest, GiftCellTakesOnlyItsOwnPictureAndSpinsUntilThen)
{
    auto images = std::make_shared<FakeGiftImages>();
    // The fake must be in place before the cell gets its address, since the request is made during
    // setImageWithURL.
    QXImageControllerInterface::setSharedImageController(images);
    const QUrl url(QStringLiteral("http://gifts.qx.test/rose.png"));
    // Long enough to wrap over several lines, so the row must come out higher than the one for the
    // single letter below.
    const QString message = QStringLiteral("Wszystkiego dobrego z okazji urodzin, ").repeated(3);
    auto* cell = new QXChatsMessagesGiftTableViewCell(nullptr);
    cell->setSignature(QStringLiteral("Ania"));
    cell->setNotify(QStringLiteral("przesyła Ci prezent"));
    cell->setMessage(message);
    cell->setImageWithURL(url);
    ASSERT_EQ(images->requests.size(), 1u);
    EXPECT_EQ(images->requests[0]->lowResURL(), url);
    EXPECT_EQ(images->requests[0]->listener(), cell);
    ASSERT_TRUE(cell->spinner()) << "nothing cached yet";

    const qreal height = QXChatsMessagesGiftTableViewCell::cellHeightForWidth(320, message, cell->notify(), cell->signature());
    EXPECT_GT(height, QXChatsMessagesGiftTableViewCell::cellHeightForWidth(320, QStringLiteral("x"), cell->notify(),
                                                                            cell->signature()));
    show(cell, height);
    EXPECT_EQ(cell->spinner()->center(), cell->imageBounds().center());
    // The small allowance absorbs rounding where the two rectangles share an edge.
    EXPECT_LT(cell->signatureBounds().bottom(), cell->messageBounds().top() + 0.001);
    EXPECT_LE(cell->messageBounds().bottom(), height);
    qxtest::expectViewOutline(cell, QStringLiteral("older_gift_cell_loading"));

    // The picture is made available before both callbacks. Only the comparison of addresses can
    // therefore keep the cell from taking it when the other request finishes.
    images->cached = solid(60, 60, Qt::green);
    cell->imageControllerDidFinishRequest(images.get(),
                                          std::make_shared<QXImageRequest>(QUrl(QStringLiteral("http://gifts.qx.test/other.png"))));
    EXPECT_TRUE(cell->giftImage().isNull()) << "another picture's arrival is not ours";
    EXPECT_TRUE(cell->spinner());
    // A new request object with the same address is accepted, so the match goes by address and not
    // by the identity of the request.
    cell->imageControllerDidFinishRequest(images.get(), std::make_shared<QXImageRequest>(url));
    EXPECT_FALSE(cell->giftImage().isNull());
    EXPECT_FALSE(cell->spinner());
    const QImage image = ui::TestDriver::renderView(cell);
    EXPECT_TRUE(anyPixel(image, cell->imageBounds(), [](const QColor& c) { return c.green() > 200 && c.red() < 60; }));
    EXPECT_TRUE(anyPixel(image, cell->messageBounds(), isDark));

    // The pointer is converted to the listener type while the cell still exists, because the
    // conversion may shift the address and must not be done on a deleted object.
    QXImageControllerListener* listener = cell;
    delete cell;
    EXPECT_EQ(images->unregistered, std::vector<QXImageControllerListener*>{listener});
    // Comes after the deletion, so the cell's destructor still finds the fake and can withdraw
    // itself as listener.
    QXImageControllerInterface::setSharedImageController(nullptr);
}

} // namespace
