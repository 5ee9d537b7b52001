// Applying module URLs to a module's stack and writing the stack back as a URL.
#include "tests/shell/ShellTestSupport.h"

#include "platform/ui/View.h"

namespace shell_test {
namespace {

// A life module that hears its own push and pop hooks and show callbacks.
class RecordingLifeModule : public LifeModule, public QXModuleControllerDelegate {
public:
    using LifeModule::LifeModule;
    // Hooks and show callbacks write into one log, so the tests can compare their order as well as
    // their number.
    void willPushModuleViewControllerAnimated(ui::ViewController* screen, bool animated) override
    {
        log.push_back("push " + component(screen) + (animated ? " animated" : ""));
    }
    void willPopToModuleViewControllerAnimated(ui::ViewController* screen, bool animated) override
    {
        log.push_back("pop to " + component(screen) + (animated ? " animated" : ""));
    }
    // The animated flag is left out here, so "will show" entries never end in "animated", unlike
    // those of the two hooks.
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController*, ui::ViewController* screen, bool) override
    {
        log.push_back("will show " + component(screen));
    }
    static std::string component(ui::ViewController* screen)
    {
        // The cast gives null both for no screen and for one that is not a module screen, and both
        // are logged as "none".
        auto* moduleScreen = dynamic_cast<QXModuleViewController*>(screen);
        return moduleScreen ? moduleScreen->urlPathComponent().toStdString() : "none";
    }
    std::vector<std::string> log;
};

class ModuleURLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestModules();
        ui::View::setAnimationsEnabled(false);
    }
    void TearDown() override { ui::View::setAnimationsEnabled(true); }

    // Life modules come as the recording class, other schemes from the registered class. An
    // unregistered scheme gives null.
    static std::shared_ptr<QXModuleController> moduleFor(const QString& scheme)
    {
        if (scheme == QStringLiteral("qx-life"))
            return loaded(QXModuleController::initWithContext<RecordingLifeModule>(nullptr));
        const auto moduleClass = QXModuleController::moduleControllerClassForURLScheme(scheme);
        return moduleClass ? loaded(moduleClass->make(nullptr)) : nullptr;
    }

    // Modules apply URLs with their view loaded, as on screen.
    template <class Module>
    static std::shared_ptr<Module> loaded(std::shared_ptr<Module> module)
    {
        if (module)
            module->view();
        return module;
    }
    static std::shared_ptr<RecordingLifeModule> lifeModule() { return loaded(QXModuleController::initWithContext<RecordingLifeModule>(nullptr)); }

    // Path components from the bottom screen to the top. The static cast relies on the stack
    // holding module screens only.
    static QStringList components(const QXModuleController& module)
    {
        QStringList path;
        for (const auto& screen : module.viewControllers())
            path << static_cast<QXModuleViewController*>(screen.get())->urlPathComponent();
        return path;
    }
};

TEST_F(ModuleURLTest, AppliedURLsGiveTheirStacksAndParameters)
{
    struct Case {
        const char* what;
        const char* before; // applied first, or empty
        const char* apply;
        const char* expected; // url() afterwards
    };
    // A parameter's name starts one character after its component, whatever that character is:
    // "chatX" leaves an empty name, written back as "chat_". Keys for components not on the stack
    // are dropped, as index_x is for a lone chat. A pair needs exactly one "=", so "index_a=1=2"
    // and "index_b" go and index_d stays. A plus sign is a plain character and comes back as %2B.
    const Case cases[] = {
        {"parameters go to the component their key names", "", "qx-chats:/chat?chat_interlocutors=1+2&index_x=3",
         "qx-chats:/chat?chat_interlocutors=1%2B2"},
        {"one character after the component leaves an empty name", "", "qx-chats:/chat?chatX=5", "qx-chats:/chat?chat_=5"},
        {"a key that is the component alone carries nothing", "", "qx-chats:/chat?chat=5", "qx-chats:/chat"},
        {"a shorter path pops back", "qx-life:/index/event?event_id=7", "qx-life:/index", "qx-life:/index"},
        {"pushes on the matched screens", "qx-life:/index", "qx-life:/index/event?event_id=7",
         "qx-life:/index/event?event_id=7"},
        {"no path opens the index", "", "qx-life:", "qx-life:/index"},
        {"an empty URL opens the index", "", "", "qx-life:/index"},
        {"a path without components opens the index", "", "qx-life:/", "qx-life:/index"},
        {"malformed pairs are left out", "", "qx-life:/index?index_a=1=2&index_b&&=&index_d=ok%20ja",
         "qx-life:/index?index_d=ok%20ja"},
        {"a broken escape is taken literally", "", "qx-life:/index?index_c=100%", "qx-life:/index?index_c=100%25"},
        {"a later key replaces an earlier one", "", "qx-life:/index?index_a=1&index_a=2", "qx-life:/index?index_a=2"},
        {"a component without a screen changes nothing past the matched screens", "qx-life:/index?index_a=1",
         "qx-life:/index/bogus/event?index_a=2", "qx-life:/index?index_a=2"},
        {"an unknown first component on an empty module opens nothing", "", "qx-life:/bogus", "qx-life:/"},
        {"a first component unlike the bottom screen rebuilds the stack", "qx-life:/index/event?event_id=1",
         "qx-life:/event?event_id=2", "qx-life:/event?event_id=2"},
        {"a component twice takes the first's parameters and one screen of a class", "",
         "qx-life:/index/event/index?index_a=1", "qx-life:/index?index_a=1"},
        {"the module's own scheme is written whatever the URL's", "", "qx-other:/index?index_a=1",
         "qx-life:/index?index_a=1"},
        {"a screenless module stays empty", "", "qx-gamecenter:/index", "qx-gamecenter:/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl apply(QString::fromUtf8(c.apply));
        // An empty URL names no module and qx-other belongs to none here, so both are applied to a
        // life module.
        const QString scheme = apply.scheme().isEmpty() || apply.scheme() == QStringLiteral("qx-other") ? QStringLiteral("qx-life")
                                                                                                       : apply.scheme();
        const auto module = moduleFor(scheme);
        ASSERT_TRUE(module);
        // Without a first URL the module meets the tested one with an empty stack.
        if (*c.before)
            module->setURL(QUrl(QString::fromUtf8(c.before)));
        module->setURL(apply);
        // Compared fully encoded, since the readable form of a URL could hide whether a character
        // was escaped.
        EXPECT_EQ(module->url().toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected));
    }
}

TEST_F(ModuleURLTest, AShorterPathPopsAnimatedAndDeliversToTheKeptScreen)
{
    const auto module = lifeModule();
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event?event_id=7")));
    const auto index = std::static_pointer_cast<LifeIndex>(module->viewControllers().front());
    // Drops what the first URL logged, so the entries below come from the pop alone.
    module->log.clear();

    module->setURL(QUrl(QStringLiteral("qx-life:/index")));
    EXPECT_EQ(module->viewControllers().size(), 1u);
    EXPECT_EQ(module->viewControllers().front(), index);
    // setURL takes no animation argument, yet the hook hears an animated pop. The hook comes
    // before the show callback.
    EXPECT_EQ(module->log, (std::vector<std::string>{"pop to index animated", "will show index"}));
    // One delivery for each URL. The second URL has no parameters for index, and the kept screen
    // still hears of it, with an empty map, so that old values do not linger.
    ASSERT_EQ(index->deliveries.size(), 2u);
    EXPECT_TRUE(index->deliveries.back().isEmpty());
}

TEST_F(ModuleURLTest, TheSameURLTwiceKeepsTheStackAndDeliversAgain)
{
    const auto module = lifeModule();
    const QUrl url(QStringLiteral("qx-life:/index/event?event_id=7&index_sort=name"));
    module->setURLAnimated(url, true);
    const auto first = module->viewControllers();
    // The log starts with the empty module, hence "none". Of the two pushes only the last is
    // animated, the screens below it are put in place at once.
    EXPECT_EQ(module->log, (std::vector<std::string>{"will show none", "push index", "will show index", "push event animated",
                                                     "will show event"}));
    module->log.clear();

    module->setURLAnimated(url, true);
    EXPECT_EQ(module->viewControllers(), first);
    // Nothing is pushed or popped the second time, but the top screen is announced again.
    EXPECT_EQ(module->log, (std::vector<std::string>{"will show event"}));
    const auto event = std::static_pointer_cast<LifeEvent>(first.back());
    // A screen that stays gets its parameters again even when they are the same, so it can refresh
    // itself.
    ASSERT_EQ(event->deliveries.size(), 2u);
    EXPECT_EQ(event->deliveries[1], (QVariantMap{{QStringLiteral("id"), QStringLiteral("7")}}));
    EXPECT_EQ(event->valueForParameter(QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_EQ(std::static_pointer_cast<LifeIndex>(first.front())->parameters(),
              (QVariantMap{{QStringLiteral("sort"), QStringLiteral("name")}}));
}

TEST_F(ModuleURLTest, ValuesSurviveTheRoundTrip)
{
    // Holds the separators of a query, the escape sign, whitespace and letters beyond ASCII, each
    // of which would split or change a value written unescaped.
    const QString awkward = QStringLiteral("a&b=c+d%e f/g?h#i;j:k@l,m\"n<o>p\tq\nr zażółć GĘŚLĄ jaźń ~!*'()");
    const auto module = moduleFor(QStringLiteral("qx-life"));
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event")));
    auto* index = static_cast<QXModuleViewController*>(module->viewControllers()[0].get());
    auto* event = static_cast<QXModuleViewController*>(module->viewControllers()[1].get());
    index->setParameterValueForKey(awkward, QStringLiteral("query"));
    // The same text serves as a key too, with the pair separator as its value.
    index->setParameterValueForKey(QStringLiteral("="), awkward);
    event->setParameterValueForKey(QStringLiteral(""), QStringLiteral("empty"));
    // A URL carries only text, so the number 42 is expected back as "42".
    event->setParameterValueForKey(42, QStringLiteral("id"));

    const QUrl written = module->url();
    const auto copy = moduleFor(QStringLiteral("qx-life"));
    copy->setURL(written);
    // Fatal on a mismatch, because the screens are taken by index below.
    ASSERT_EQ(components(*copy), (QStringList{QStringLiteral("index"), QStringLiteral("event")}));
    auto* copiedIndex = static_cast<QXModuleViewController*>(copy->viewControllers()[0].get());
    auto* copiedEvent = static_cast<QXModuleViewController*>(copy->viewControllers()[1].get());
    EXPECT_EQ(copiedIndex->parameters(), (QVariantMap{{QStringLiteral("query"), awkward}, {awkward, QStringLiteral("=")}}));
    // Qt treats a null and an empty QString as equal, so QString() matches the empty value that
    // was set.
    EXPECT_EQ(copiedEvent->parameters(),
              (QVariantMap{{QStringLiteral("empty"), QString()}, {QStringLiteral("id"), QStringLiteral("42")}}));
    // Writing the copy again gives the same URL, so the order of the pairs does not depend on how
    // the parameters were set.
    EXPECT_EQ(copy->url(), written);
    // Through its text as well: what a saved state or a notification carries.
    const auto fromText = moduleFor(QStringLiteral("qx-life"));
    fromText->setURL(QUrl(written.toString(QUrl::FullyEncoded)));
    EXPECT_EQ(fromText->url(), written);
}

TEST_F(ModuleURLTest, CanHandleURL)
{
    struct Case {
        const char* scheme;
        const char* url;
        bool handled;
    };
    // Each component needs a screen, so a module without screens takes only an empty path. QUrl
    // lowers the scheme while parsing, which lets QX-LIFE match. An empty URL is refused here
    // although setURL would open the index for it.
    const Case cases[] = {
        {"qx-gamecenter", "qx-gamecenter:", true},
        {"qx-gamecenter", "qx-gamecenter:/", true},
        {"qx-gamecenter", "qx-gamecenter:/index", false},
        {"qx-life", "qx-life:/index/event?event_id=7", true},
        {"qx-life", "QX-LIFE:/index", true},
        {"qx-life", "qx-life:/index/bogus", false},
        {"qx-life", "qx-chats:/chat", false},
        {"qx-life", "", false},
    };
    for (const auto& [scheme, url, handled] : cases)
        EXPECT_EQ(moduleFor(QString::fromLatin1(scheme))->canHandleURL(QUrl(QString::fromLatin1(url))), handled) << url;
}

TEST_F(ModuleURLTest, PushKeepsOneScreenOfAClassUnlessForced)
{
    const auto module = lifeModule();
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event")));
    const auto index = module->viewControllers()[0];
    module->log.clear();

    const auto event2 = QXModuleViewController::initWithContext<LifeEvent>(nullptr);
    // The stack already has an event, so that one leaves first and event2 takes its place above
    // index.
    module->pushViewControllerAnimated(event2, true);
    EXPECT_EQ(module->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{index, event2}));
    // The older event leaves as a navigation controller pops, without the pop hook.
    EXPECT_EQ(module->log, (std::vector<std::string>{"will show index", "push event animated", "will show event"}));

    const auto event3 = QXModuleViewController::initWithContext<LifeEvent>(nullptr);
    // The last argument forces the push, so two screens of one class may stand on the stack. The
    // middle one is the animation flag.
    module->pushViewControllerAnimatedForceSame(event3, false, true);
    EXPECT_EQ(module->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{index, event2, event3}));

    // A second screen of the bottom screen's class takes the whole stack's place.
    const auto index2 = QXModuleViewController::initWithContext<LifeIndex>(nullptr);
    module->pushViewControllerAnimated(index2, false);
    EXPECT_EQ(module->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{index2}));
    // The screen just pushed is the one remembered here, not the one it replaced.
    EXPECT_EQ(module->previousViewController(), index2);

    // Deactivating the module clears the remembered screen, while the stack itself is not asked
    // about.
    module->moduleDeactivated();
    EXPECT_EQ(module->previousViewController(), nullptr);
}

TEST_F(ModuleURLTest, PopsTellTheDelegateWhichScreenWillBeOnTop)
{
    const auto module = lifeModule();
    module->setURL(QUrl(QStringLiteral("qx-life:/index/event")));
    // Builds index, event, event, the forced push being the only way to two events.
    module->pushViewControllerAnimatedForceSame(QXModuleViewController::initWithContext<LifeEvent>(nullptr), false, true);
    module->log.clear();

    module->popViewControllerAnimated(true);
    module->popToRootViewControllerAnimated(false);
    module->popViewControllerAnimated(false); // a single screen stays, unannounced
    // Three screens become two, then one. Each hook names the screen that will be on top
    // afterwards and not the one that leaves, and the third pop adds no entry.
    EXPECT_EQ(module->log, (std::vector<std::string>{"pop to event animated", "will show event", "pop to index", "will show index"}));
    EXPECT_EQ(components(*module), QStringList{QStringLiteral("index")});
}

} // namespace
} // namespace shell_test
