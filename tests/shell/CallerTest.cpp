// Callers: schemes read off class names, the URLs they build, and where opening goes.
#include "tests/shell/ShellTestSupport.h"

#include "shell/QXCaller.h"
#include "shell/QXCallerWebApplication.h"

namespace shell_test {
namespace {

// A caller for the tests whose scheme comes from kClassName and not from its C++ name:
// "QXChatsCaller" gives "qx-chats".
class ChatsCaller : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXChatsCaller");
    using QXCaller::QXCaller;
    static std::shared_ptr<ChatsCaller> caller() { return callerOfClass<ChatsCaller>(); }
};

class CallerTest : public ::testing::Test {
protected:
    // The modules have to be registered before each test, as registration decides whether a scheme
    // goes to the application delegate.
    void SetUp() override { registerTestModules(); }
};

TEST_F(CallerTest, SchemesComeFromClassNames)
{
    // The base class's name has no word between prefix and suffix, so there is no scheme and no
    // caller to return.
    EXPECT_EQ(QXCaller::caller(), nullptr);
    const auto chats = ChatsCaller::caller();
    ASSERT_TRUE(chats);
    EXPECT_EQ(chats->scheme(), QStringLiteral("qx-chats"));
    EXPECT_TRUE(dynamic_cast<ChatsCaller*>(chats.get()));
    EXPECT_EQ(QXCallerWebApplication::caller()->scheme(), QStringLiteral("qx-webapp"));
}

TEST_F(CallerTest, BuildsTheBaseIndexShowAndRestoreURLs)
{
    const auto life = QXCaller::callerWithScheme(QStringLiteral("qx-life"));
    EXPECT_EQ(life->baseURL().toString(), QStringLiteral("qx-life:/"));
    EXPECT_EQ(life->indexURL().toString(), QStringLiteral("qx-life:/index"));
    EXPECT_EQ(life->showURL().toString(), QStringLiteral("qx-life:/show"));
    // The restore URL is the scheme and colon alone, whereas the base URL has a "/" path. The
    // empty path checked below is what tells them apart.
    EXPECT_EQ(life->restoreURL().toString(), QStringLiteral("qx-life:"));
    EXPECT_EQ(life->restoreURL().scheme(), QStringLiteral("qx-life"));
    EXPECT_TRUE(life->restoreURL().path().isEmpty());
}

// Opens three module URLs, the last while the application is inactive, then tries outside schemes
// against the system's opener.
TEST_F(CallerTest, RegisteredSchemesGoToTheApplicationDelegateOthersToTheSystem)
{
    AppDelegateScope scope;
    auto& application = ui::Application::sharedApplication();
    application.becomeActive();

    QXCaller::callerWithScheme(QStringLiteral("qx-life"))->index();
    QXCaller::callerWithScheme(QStringLiteral("qx-zeta"))->restore();
    // Inactive for a single call: that URL is still shown, but without animation, as the third
    // record below has to say.
    application.resignActive();
    ChatsCaller::caller()->openURL(QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=1+2")));
    application.becomeActive();

    ASSERT_EQ(scope.delegate->shown.size(), 3u);
    EXPECT_EQ(scope.delegate->shown[0].url.toString(), QStringLiteral("qx-life:/index"));
    EXPECT_TRUE(scope.delegate->shown[0].animated);
    EXPECT_EQ(scope.delegate->shown[1].url.toString(), QStringLiteral("qx-zeta:"));
    EXPECT_FALSE(scope.delegate->shown[2].animated);
    EXPECT_TRUE(scope.opened.empty());

    // Outside schemes: the system's allow-list decides.
    struct Case {
        const char* url;
        bool opened;
    };
    // "qx-notregistered" looks like a module's scheme, but without a registered module it goes the
    // system's way and is refused there.
    const Case cases[] = {
        {"https://example.org/app", true},
        {"mailto:ala@example.org", true},
        {"qx-notregistered:/index", false},
        {"otherapp:/launch", false},
        {"tel:123", false},
    };
    for (const auto& [url, opened] : cases) {
        // Cleared for each case, so the count below is one or zero for this URL alone.
        scope.opened.clear();
        EXPECT_EQ(QXCaller::callerWithScheme(QUrl(QString::fromLatin1(url)).scheme())->openURL(QUrl(QString::fromLatin1(url))),
                  opened)
            << url;
        EXPECT_EQ(scope.opened.size(), opened ? 1u : 0u) << url;
    }
    // Still the three from before: none of the outside URLs reached the application delegate.
    EXPECT_EQ(scope.delegate->shown.size(), 3u);
}

TEST_F(CallerTest, AModuleSchemeWithoutAnApplicationDelegateOpensNothing)
{
    auto& application = ui::Application::sharedApplication();
    // The application object is shared by the tests, so its delegate is kept here and put back
    // below.
    const auto previous = application.delegate();
    application.setDelegate({});
    std::vector<QUrl> opened;
    // This opener would accept any URL, so a false result below cannot come from it; it comes from
    // the missing delegate, with no falling back to the system.
    application.setURLOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const auto life = QXCaller::callerWithScheme(QStringLiteral("qx-life"));
    EXPECT_FALSE(life->openURL(life->restoreURL()));
    application.setDelegate(previous);
    // The opener refers to a local list, so it is taken away before the test ends.
    application.setURLOpener(nullptr);
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace shell_test
