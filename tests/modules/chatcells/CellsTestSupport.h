/*
 * Prepares a profile, an application delegate and a key window so that chat cell views can be
 * built and tapped in tests. The base fixture supplies the context, which becomes the delegate's
 * current one. Views made by linkView() report their taps to one shared recorder.
 */
#pragma once

#include "tests/modules/chats/ChatsTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/cells/QXChatsLinkViewDelegate.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextMemberMakers.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/QXAppDelegate.h"

#include <QList>
#include <QUrl>

namespace cells_test {

// Writes down the URLs of taps.
class RecordingLinkDelegate : public QXChatsLinkViewDelegate {
public:
    QList<QUrl> clicked;
    void linkViewClickedURL(QXChatsLinkView*, const QUrl& url) override { clicked << url; }
};

// The chat store's profile as the application delegate's current context (with its e-disc
// manager and the default theme), and a key window for views; animations off.
class CellsTest : public chats_test::ChatsTest {
public:
    void SetUp() override
    {
        QXContextMemberMakers makers;
        QXEdiscManager::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        chats_test::ChatsTest::SetUp();
        // The makers are in place while the base SetUp runs and are set again after it, so
        // contexts made during it and later ones both find them.
        QXContextMutable::setMemberMakers(makers);
        profile->setQxId(QStringLiteral("1000"));
        appDelegate = std::make_shared<QXAppDelegate>();
        // The delegate gets its context before it becomes the application's, so nobody can reach
        // it without one.
        appDelegate->setContext(context);
        ui::Application::sharedApplication().setDelegate(appDelegate);
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window and its views go while the context is still current. The delegate then lets
        // go of the context before the base fixture ends it.
        window.reset();
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate({});
        appDelegate->setContext(nullptr);
        appDelegate.reset();
        chats_test::ChatsTest::TearDown();
        QXContextMutable::setMemberMakers({});
    }

    // Returns a view that is already laid out. The delegate is set before the link, and the layout
    // is forced at the end, so frames can be read at once.
    QXChatsLinkView* linkView(const QString& link, qreal width = 320)
    {
        auto* view = new QXChatsLinkView(QRectF(0, 0, width, 60));
        view->setDelegate(linkDelegate);
        window->addSubview(view);
        view->setLink(link);
        view->layoutIfNeeded();
        return view;
    }

    std::shared_ptr<QXAppDelegate> appDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<RecordingLinkDelegate> linkDelegate = std::make_shared<RecordingLinkDelegate>();
};

} // namespace cells_test
