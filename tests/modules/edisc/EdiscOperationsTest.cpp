// The editing operations of the e-disc file list against the loopback service: what the row's
// sheet offers in each kind of folder, the name dialogs and their refused characters, delete,
// public links, and the alerts of failed operations.
#include "tests/modules/edisc/EdiscScreenTestSupport.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Range.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXPicturePickerFiles.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace edisc_test {
namespace {

// Seeds the service with files and folders, opens the module, walks into a folder by tapping rows,
// then compares sheet titles, alert messages, listed rows and the service's request log with what
// is expected. The helpers work on whatever is on screen: sheetFor leaves its sheet open for
// closeSheet or a button press, and alerted leaves its alert up for dismissAlert. Answers arrive
// through the event loop, so a step that depends on one waits with runUntil first. The tables of
// cases that type names run in order on one service, each starting from the rows the case before
// it left.
class EdiscOperationsTest : public EdiscScreenTest {
protected:
    // The picture picker's maker is set through a static call, so it would outlive the test that
    // installed one and reach the next. It is cleared before the base class takes the screen down.
    void TearDown() override
    {
        QXPicturePicker::setMaker(nullptr);
        EdiscScreenTest::TearDown();
    }
    // Taps the row's menu button; the sheet's titles (empty without a sheet).
    QStringList sheetFor(const QString& name)
    {
        const qsizetype row = rows().indexOf(name);
        EXPECT_GE(row, 0) << name.toStdString();
        // Layout runs first so that the table has a cell for the row; after a new listing the
        // cells may not be in place yet.
        ui::TestDriver::layout();
        auto* cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        // A missing cell or button is recorded as a failure and gives an empty list, so the
        // caller's comparison fails too instead of a null pointer being tapped.
        if (!cell || !cell->accessoryView()) {
            ADD_FAILURE() << "no menu button on " << name.toStdString();
            return {};
        }
        ui::TestDriver::tap(cell->accessoryView());
        auto* sheet = ui::TestDriver::visibleActionSheet();
        QStringList titles;
        // The null check sits in the loop condition, so a tap that opened no sheet gives an empty
        // list. Titles keep the order of the button indexes, which the tests rely on when they
        // read position 3 as the rename button.
        for (qsizetype i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }
    // Leaves the sheet by its cancel button without animation, so it is out of the way before the
    // next tap. Does nothing when no sheet is up.
    void closeSheet()
    {
        if (auto* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    }
    // Finds the name field by its tag inside the visible alert. Null when there is no alert or the
    // tagged view is no text field, so the tests assert it before a dialog's first use. It is
    // looked up again for each dialog, since each alert has its own field.
    ui::TextField* dialogField()
    {
        auto* alert = ui::TestDriver::visibleAlertView();
        return alert ? dynamic_cast<ui::TextField*>(alert->viewWithTag(QXEdiscViewControllerIndex::kTextEntryFieldTag)) : nullptr;
    }
    // Polls until the visible alert carries exactly this message, and gives false if that does not
    // come about. The alert is looked up anew in each round, because one dialog may close before
    // the next appears. The alert stays up for further checks.
    bool alerted(const QString& message)
    {
        return qxtest::runUntil([&] {
            auto* alert = ui::TestDriver::visibleAlertView();
            return alert && alert->message() == message;
        });
    }
    // Closes the alert through button 0 without animation; harmless when none is shown, which the
    // upload cases below depend on.
    void dismissAlert()
    {
        if (auto* alert = ui::TestDriver::visibleAlertView())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
};

TEST_F(EdiscOperationsTest, SheetOffersWhatTheFolderAllows)
{
    service.addFile(QStringLiteral("/me/file/user/a.txt"), "a");
    service.addFolder(QStringLiteral("/me/file/user/Publiczne"));
    service.addFile(QStringLiteral("/me/file/user/Publiczne/p.jpg"), "p");
    service.addFolder(QStringLiteral("/me/file/user/Publiczne/sub"));
    // The stored name is percent-encoded, %2C being a comma, and has a number in front:
    // "7,in.jpg". The list shows it as "in.jpg", which is the name the sheet is asked for below.
    service.addFile(QStringLiteral("/me/file/inbox/7%2Cin.jpg"), "i");
    service.addFolder(QStringLiteral("/user,2001/file/user/Z"));
    service.addFile(QStringLiteral("/user,2001/file/user/Z/z.txt"), "z");
    ASSERT_NO_FATAL_FAILURE(addFriend(2001, QStringLiteral("zofia"), QStringLiteral("/Z")));
    ASSERT_NO_FATAL_FAILURE(showModule());

    // Delete, copy, cut, rename and cancel, in this order. The comparison is of whole lists, so an
    // extra button or a changed order fails as well as a missing one.
    const QStringList own{QStringLiteral("Usuń"), QStringLiteral("Kopiuj"), QStringLiteral("Wytnij"),
                          QStringLiteral("Zmień nazwę"), QStringLiteral("Anuluj")};
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    EXPECT_EQ(sheetFor(QStringLiteral("a.txt")), own);
    closeSheet();
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Publiczne")));
    // Inside the public folder a file gets one more button, the public link, placed before cancel.
    EXPECT_EQ(sheetFor(QStringLiteral("p.jpg")),
              (QStringList{QStringLiteral("Usuń"), QStringLiteral("Kopiuj"), QStringLiteral("Wytnij"),
                           QStringLiteral("Zmień nazwę"), QStringLiteral("Link publiczny"), QStringLiteral("Anuluj")}));
    closeSheet();
    EXPECT_EQ(sheetFor(QStringLiteral("sub")), own) << "a folder gets no public link";
    closeSheet();

    // Each back goes up one level and the title follows later, so the test waits for it before
    // going back again: from "Publiczne" to "Moje pliki", then to "Dysk". Without the wait the
    // next tap could look for its row in the wrong list.
    module->back();
    ASSERT_TRUE(qxtest::runUntil([&] { return title() == QStringLiteral("Moje pliki"); }));
    module->back();
    ASSERT_TRUE(qxtest::runUntil([&] { return title() == QStringLiteral("Dysk"); }));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Odebrane")));
    // A received file can be deleted, copied and cut, but is not offered a new name.
    EXPECT_EQ(sheetFor(QStringLiteral("in.jpg")),
              (QStringList{QStringLiteral("Usuń"), QStringLiteral("Kopiuj"), QStringLiteral("Wytnij"), QStringLiteral("Anuluj")}));
    closeSheet();

    module->back();
    ASSERT_TRUE(qxtest::runUntil([&] { return title() == QStringLiteral("Dysk"); }));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Pliki znajomych")));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("zofia")));
    // A friend's file can only be copied: nothing that would change the friend's folder is
    // offered.
    EXPECT_EQ(sheetFor(QStringLiteral("z.txt")), (QStringList{QStringLiteral("Kopiuj"), QStringLiteral("Anuluj")}));
    closeSheet();
}

TEST_F(EdiscOperationsTest, NameDialogsRefuseCharactersAndEmptyNames)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));

    screen->addFolder();
    ASSERT_TRUE(dialogField());
    EXPECT_EQ(screen->alertMode(), QXEdiscViewControllerIndex::NewFolderAlert);
    // Six characters are typed and each is judged alone: the slash, the colon and the question
    // mark are dropped, while a, b and c go in.
    ASSERT_TRUE(ui::TestDriver::typeText(dialogField(), QStringLiteral("a/b:c?")));
    EXPECT_EQ(dialogField()->text(), QStringLiteral("abc")) << "refused characters are not typed";
    // Asks the delegate directly about inserting three characters at the start. The one quotation
    // mark refuses all of them; the x and y are not kept.
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRangeReplacementString(dialogField(), ui::makeRange(0, 0),
                                                                                  QStringLiteral("x\"y")))
        << "a pasted text with one is refused whole";
    // An empty replacement over one character is a deletion, and must be let through or Backspace
    // would stop working.
    EXPECT_TRUE(screen->textFieldShouldChangeCharactersInRangeReplacementString(dialogField(), ui::makeRange(0, 1), QString()));

    // Set directly, past the typing rules. Three blanks are not an empty name, so they pass the
    // dialog's own check and come back with a different message from the one for an empty field
    // below.
    dialogField()->setText(QStringLiteral("   "));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    EXPECT_TRUE(alerted(QStringLiteral("Niepoprawna nazwa folderu."))) << "blanks reach the manager";
    dismissAlert();

    screen->addFolder();
    // Counted before OK is pressed. An equal count once the alert is up shows that the dialog
    // turned the name down itself, without asking the service.
    const qsizetype requests = service.requestLog().size();
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    EXPECT_TRUE(alerted(QStringLiteral("Wprowadź nazwę.")));
    EXPECT_EQ(service.requestLog().size(), requests) << "an empty name is not sent";
    dismissAlert();

    screen->addFolder();
    ASSERT_TRUE(ui::TestDriver::typeText(dialogField(), QStringLiteral("Nowy")));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().contains(QStringLiteral("Nowy")); }));

    // value(3) gives an empty string when the list is shorter, so a missing sheet fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(sheetFor(QStringLiteral("Nowy")).value(3), QStringLiteral("Zmień nazwę"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zmień nazwę")));
    ASSERT_TRUE(dialogField());
    // A rename starts from the present name. The new one is therefore set in place of it below;
    // typing would add to "Nowy".
    EXPECT_EQ(dialogField()->text(), QStringLiteral("Nowy"));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Zmiana nazwy folderu"));
    dialogField()->setText(QStringLiteral("Inny"));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().contains(QStringLiteral("Inny")); }));

    // Called for its effect, to open the sheet; the titles are not needed here.
    sheetFor(QStringLiteral("Inny"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // The sheet's delete button only asks. The row goes after "Tak", so the question's text, with
    // the entry's name in it, is checked before that answer.
    auto* question = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), QStringLiteral("Usuwanie"));
    EXPECT_EQ(question->message(), QStringLiteral("Czy na pewno chcesz usunąć 'Inny'?"));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Tak")));
    ASSERT_TRUE(qxtest::runUntil([&] { return !rows().contains(QStringLiteral("Inny")); }));
}

// The name dialogs take what is typed into the window, key by key, as a user types: the letters
// reach the dialog's field (after a click into it too), Return confirms the name and Escape
// closes the dialog; a field behind the dialog gets none of it.
TEST_F(EdiscOperationsTest, NameDialogsTakeWhatIsTypedIntoTheWindow)
{
    service.addFolder(QStringLiteral("/me/file/user/Stary"));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    // Real key and mouse events need a window on screen. The test waits until it is active, since
    // otherwise the keyboard focus may not be where the keys are sent.
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    auto* behind = new ui::TextField(QRectF(20, 430, 280, 32));
    window->addSubview(behind);
    ui::TestDriver::layout();

    QXPicturePickerFiles::install(); // the add menu is the picture picker's sheet
    // An ASSERT inside a lambda leaves only the lambda. The loop therefore calls it through
    // ASSERT_NO_FATAL_FAILURE, which stops the test if the dialog could not be opened.
    const auto newFolder = [&] {
        screen->uploadFile(); // what the status bar's add button does
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
    };
    // Works on the row "Stary", so it must run while that name is still listed; the case that
    // changes it comes last.
    const auto rename = [&] {
        ASSERT_EQ(sheetFor(QStringLiteral("Stary")).value(3), QStringLiteral("Zmień nazwę"));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zmień nazwę")));
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        QString title;
        int erase; // backspaces before the name
        QString typed;
        Qt::Key closing;
        QStringList rows;
    };
    // The order matters. Escape leaves "Stary" alone, Return then adds "Wakacje", the second
    // Escape changes nothing, and the last Return turns "Stary" into "Nowy". The expected rows are
    // written sorted, to match the sorted copy they are compared with.
    const Case cases[] = {
        {"a new folder, Escape", newFolder, QStringLiteral("Tworzenie folderu"), 0, QStringLiteral("Kopie"), Qt::Key_Escape,
         {QStringLiteral("Stary")}},
        {"a new folder, Return", newFolder, QStringLiteral("Tworzenie folderu"), 0, QStringLiteral("Wakacje"), Qt::Key_Return,
         {QStringLiteral("Stary"), QStringLiteral("Wakacje")}},
        {"a new name, Escape", rename, QStringLiteral("Zmiana nazwy folderu"), 2, QStringLiteral("xy"), Qt::Key_Escape,
         {QStringLiteral("Stary"), QStringLiteral("Wakacje")}},
        {"a new name, Return", rename, QStringLiteral("Zmiana nazwy folderu"), 5, QStringLiteral("Nowy"), Qt::Key_Return,
         {QStringLiteral("Nowy"), QStringLiteral("Wakacje")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the field behind the focus and one letter to prove that keys do reach it. Only
        // then does its unchanged "a" further on show that the dialog took the keys away.
        ASSERT_TRUE(behind->becomeFirstResponder());
        behind->setText(QString());
        QTest::keyClicks(&host, QStringLiteral("a"));
        ASSERT_EQ(behind->text(), QStringLiteral("a")) << "the field behind had the keys before";

        ASSERT_NO_FATAL_FAILURE(c.open());
        auto* alert = ui::TestDriver::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        ui::TextField* field = dialogField();
        ASSERT_TRUE(field);
        const QString before = field->text();
        // A click into the field, where it is drawn, keeps the keys there.
        ui::TestDriver::layout();
        // The field's centre is turned from its own coordinates into a screen point and then into
        // the viewport's. The click goes to the viewport, because the mapped point is relative to
        // that and not to the host.
        const QPoint drawn = host.mapFromScene(ui::TestDriver::screenPoint(field, field->bounds().center()));
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, drawn);
        for (int i = 0; i < c.erase; ++i)
            QTest::keyClick(&host, Qt::Key_Backspace);
        QTest::keyClicks(&host, c.typed + QStringLiteral("/"));
        // For "a new name, Escape" the field holds "Stary"; two Backspaces leave "Sta", and "xy/"
        // makes it "Staxy". With 5 erased nothing of the old name is left. A new folder's field
        // has nothing to erase.
        EXPECT_EQ(field->text(), before.left(before.size() - c.erase) + c.typed) << "the slash is refused";
        EXPECT_EQ(behind->text(), QStringLiteral("a"));

        const qsizetype requests = service.requestLog().size();
        QTest::keyClick(&host, c.closing);
        // Checked without waiting: both Return and Escape must have closed the dialog by the time
        // the key event returns.
        EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
        if (c.closing == Qt::Key_Escape) {
            EXPECT_EQ(service.requestLog().size(), requests) << "nothing is sent";
        }
        // After Return the row appears when the service has answered, hence the wait. After Escape
        // the rows should already match, so the unchanged request count above is the stronger
        // check.
        EXPECT_TRUE(qxtest::runUntil([&] {
            QStringList shown = rows();
            shown.sort();
            return shown == c.rows;
        })) << rows().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(behind->text(), QStringLiteral("a"));
    }
}

// A folder made, a name changed or a file deleted whose answer is lost with its connection: the
// service's word on the path decides what the user is told, so a write done is listed and not
// reported failed (inviting a second one), and one the service never took, or refused for a name
// another entry has, says so.
TEST_F(EdiscOperationsTest, AWriteWhoseAnswerIsLostIsReportedAsTheServiceShowsIt)
{
    service.addFolder(QStringLiteral("/me/file/user/Stary"));
    service.addFile(QStringLiteral("/me/file/user/list.txt"), "l");
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QXPicturePickerFiles::install(); // the add menu is the picture picker's sheet
    // The dialog's field, clicked where it is drawn, takes the name typed into the window.
    const auto typeName = [&](int erase, const QString& name) {
        ui::TextField* field = dialogField();
        ASSERT_TRUE(field);
        ui::TestDriver::layout();
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {}, host.mapFromScene(ui::TestDriver::screenPoint(field, field->bounds().center())));
        for (int i = 0; i < erase; ++i)
            QTest::keyClick(&host, Qt::Key_Backspace);
        QTest::keyClicks(&host, name);
        QTest::keyClick(&host, Qt::Key_Return);
    };
    // The method and path name the request whose answer is lost; for a rename that is a PUT to the
    // new path. taken tells whether the request gets to the service before the connection drops,
    // and stays true where the service then refuses it. An empty alert means the user must be told
    // nothing.
    struct Case {
        const char* name;
        QString method;
        QString path;
        bool taken;
        std::function<void()> act;
        QStringList rows;
        QString alert;
    };
    // The cases build on each other: "Wakacje" from the first is the name that the two refused
    // ones run into, and "Nowy" exists only after the rename. Expected rows are in sorted order,
    // where capitals come before small letters, so "list.txt" stands last.
    const Case cases[] = {
        {"a new folder, taken", QStringLiteral("PUT"), QStringLiteral("/me/file/user/Wakacje"), true,
         [&] {
             screen->uploadFile();
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
             typeName(0, QStringLiteral("Wakacje"));
         },
         {QStringLiteral("Stary"), QStringLiteral("Wakacje"), QStringLiteral("list.txt")}, QString()},
        {"a new folder, never taken", QStringLiteral("PUT"), QStringLiteral("/me/file/user/Zimowe"), false,
         [&] {
             screen->uploadFile();
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
             typeName(0, QStringLiteral("Zimowe"));
         },
         {QStringLiteral("Stary"), QStringLiteral("Wakacje"), QStringLiteral("list.txt")}, QStringLiteral("Nie udało się utworzyć katalogu.")},
        {"a new name, taken", QStringLiteral("PUT"), QStringLiteral("/me/file/user/Nowy"), true,
         [&] {
             ASSERT_EQ(sheetFor(QStringLiteral("Stary")).value(3), QStringLiteral("Zmień nazwę"));
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zmień nazwę")));
             typeName(5, QStringLiteral("Nowy"));
         },
         {QStringLiteral("Nowy"), QStringLiteral("Wakacje"), QStringLiteral("list.txt")}, QString()},
        // Refused for a name another entry has: that entry is at the target, the write made none.
        {"a new name already taken, refused", QStringLiteral("PUT"), QStringLiteral("/me/file/user/Wakacje"), true,
         [&] {
             ASSERT_EQ(sheetFor(QStringLiteral("Nowy")).value(3), QStringLiteral("Zmień nazwę"));
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zmień nazwę")));
             typeName(4, QStringLiteral("Wakacje"));
         },
         {QStringLiteral("Nowy"), QStringLiteral("Wakacje"), QStringLiteral("list.txt")}, QStringLiteral("Błąd zmiany nazwy pliku.")},
        {"a new folder of a name already taken, refused", QStringLiteral("PUT"), QStringLiteral("/me/file/user/Wakacje"), true,
         [&] {
             screen->uploadFile();
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
             typeName(0, QStringLiteral("Wakacje"));
         },
         {QStringLiteral("Nowy"), QStringLiteral("Wakacje"), QStringLiteral("list.txt")}, QStringLiteral("Nie udało się utworzyć katalogu.")},
        {"a file deleted, taken", QStringLiteral("DELETE"), QStringLiteral("/me/file/user/list.txt"), true,
         [&] {
             sheetFor(QStringLiteral("list.txt"));
             ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
             ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Tak")));
         },
         {QStringLiteral("Nowy"), QStringLiteral("Wakacje")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is dropped without an answer in each case; untaken also keeps the request
        // from being carried out. The fault is tied to the method and path, so the GET for the
        // same path that follows a write is not the one it names.
        peer::EdiscService::Fault lost;
        lost.drop = true;
        lost.untaken = !c.taken;
        service.injectFault(c.method, c.path, lost);
        const qsizetype requests = service.requestLog().size();
        ASSERT_NO_FATAL_FAILURE(c.act());
        // The write, then the question about its path.
        const auto askedAfterTheWrite = [&] {
            const QStringList log = service.requestLog().mid(requests);
            const qsizetype written = log.indexOf(c.method + QLatin1Char(' ') + c.path);
            return written >= 0 && log.indexOf(QRegularExpression(QStringLiteral("^GET ") + QRegularExpression::escape(c.path)), written) > written;
        };
        ASSERT_TRUE(qxtest::runUntil(askedAfterTheWrite)) << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(qxtest::runUntil([&] {
                QStringList shown = rows();
                shown.sort();
                return shown == c.rows;
            })) << rows().join(QLatin1Char(',')).toStdString();
            // The rows can be right before a late alert comes up. Pending events are run first, so
            // that its absence means something.
            qxtest::drainEvents();
            EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told it failed";
        } else {
            // The alert is waited for, and the rows are then compared at once: a failed write
            // should have left the list as it was.
            EXPECT_TRUE(alerted(c.alert));
            dismissAlert();
            QStringList shown = rows();
            shown.sort();
            EXPECT_EQ(shown, c.rows);
        }
        // The right side works out whether the path should exist. A PUT that was taken gives true
        // == true, so it must; one never taken gives false == true, so it must not; the DELETE
        // gives true == false, so the file must be gone. In the refused cases the path exists
        // because of the entry that had the name first.
        EXPECT_EQ(service.nodes().contains(c.path), c.taken == (c.method == QStringLiteral("PUT")))
            << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(EdiscOperationsTest, PublicLinkGoesToThePasteboard)
{
    service.addFolder(QStringLiteral("/me/file/user/Publiczne"));
    service.addFile(QStringLiteral("/me/file/user/Publiczne/p.jpg"), "p");
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Publiczne")));
    // Emptied first, so that any text found afterwards was put there by the link button and not
    // left from before.
    ui::Pasteboard::generalPasteboard().setString(QString());
    sheetFor(QStringLiteral("p.jpg"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Link publiczny")));
    // Asserted, not just expected, because the lines after it use the visible alert without a null
    // check.
    ASSERT_TRUE(alerted(QStringLiteral("Skopiowano do schowka.")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Link publiczny"));
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().string().isEmpty());
    ui::TestDriver::visibleAlertView()->dismissWithClickedButtonIndexAnimated(0, false);

    // A link the service refuses: said so, and the user's clipboard keeps what it held.
    ui::Pasteboard::generalPasteboard().setString(QStringLiteral("moje notatki"));
    // The link is requested by a PUT to its own address and not to the file's path, so the fault
    // is set there. The clipboard text set above must survive it, which shows that nothing is
    // copied before the link is granted.
    service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/publink"), {.status = 500});
    sheetFor(QStringLiteral("p.jpg"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Link publiczny")));
    ASSERT_TRUE(alerted(QStringLiteral("Nie udało się utworzyć linku publicznego.")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Link publiczny"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), QStringLiteral("moje notatki"));
}

TEST_F(EdiscOperationsTest, FailuresAlertByResult)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    // With nothing on the clipboard the paste has no file to work on and fails, which brings up
    // the alert without any fault in the service.
    manager->setClipboard(std::nullopt);
    screen->paste();
    ASSERT_TRUE(alerted(QStringLiteral("Błąd przenoszenia pliku.")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QStringLiteral("Błąd")) << "a failed copy reads as a failed move";
    dismissAlert();

    struct Case {
        std::optional<int> code;
        const char* alert;
    };
    // No error and code -2 both stay silent. Code 9 has its own text about a full disk, and code 5
    // gets the general one about a failed upload.
    for (const Case& c : {Case{std::nullopt, ""}, Case{-2, ""},
                          Case{9, "QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki."},
                          Case{5, "Nie udało się wgrać pliku."}}) {
        // The screen's callback is called directly with a made-up error, so each code can be tried
        // without an upload.
        screen->fileUploaded(c.code ? std::optional<fnd::Error>(fnd::Error(kQXEdiscErrDomain, *c.code)) : std::nullopt);
        auto* alert = ui::TestDriver::visibleAlertView();
        // No alert is read as an empty string, which equals the empty text of the two silent
        // cases; one comparison thus covers both kinds. The code after it is just a label, with 0
        // standing for no error.
        EXPECT_EQ(alert ? alert->message() : QString(), QString::fromUtf8(c.alert)) << c.code.value_or(0);
        dismissAlert();
    }
    struct Result {
        int result;
        const char* deleted;
        const char* renamed;
    };
    // Results 1 and 9 give the same text for a deletion and a rename: not logged in, and disk
    // full. Result 4 gets a text that names the operation that failed.
    for (const Result& r : {Result{1, "Użytkownik nie jest zalogowany do Dysku. Sprawdź połączenie internetowe.",
                                   "Użytkownik nie jest zalogowany do Dysku. Sprawdź połączenie internetowe."},
                            Result{9, "QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki.",
                                   "QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki."},
                            Result{4, "Błąd usuwania pliku.", "Błąd zmiany nazwy pliku."}}) {
        // Both callbacks get empty files, so the alert's text can depend on the result alone. Each
        // alert is dismissed before the next call, or the second check could find the first one's
        // alert, whose text is the same for 1 and 9.
        screen->fileDeletedWithResult({}, r.result);
        EXPECT_TRUE(alerted(QString::fromUtf8(r.deleted))) << r.result;
        dismissAlert();
        screen->fileRenamedToFileWithResult({}, {}, r.result);
        EXPECT_TRUE(alerted(QString::fromUtf8(r.renamed))) << r.result;
        dismissAlert();
    }
}

} // namespace
} // namespace edisc_test
