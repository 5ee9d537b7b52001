// Registering module controllers and screens, and what the registry answers.
#include "tests/shell/ShellTestSupport.h"

#include "shell/web/QXModuleWebViewController.h"


namespace shell_test {
namespace {

// Registers module controllers and screens, then asks the registry for them by URL scheme and path
// component. The scheme comes from the class name, so QXGameCenterModuleController answers to
// qx-gamecenter and no test passes a scheme while registering. The fixture registers the common
// test modules first. Tests that need special behaviour add classes under names of their own, such
// as Kappa, Sigma and Omega, and look at what the registry then holds.
class Kappa1 : public QXModuleController {
    QX_CLASS_NAME("QXKappaModuleController")
public:
    using QXModuleController::QXModuleController;
};
// Carries the same registered name as Kappa1, so both claim the scheme qx-kappa. The differing
// shouldStayAlive tells which of the two the registry holds.
class Kappa2 : public QXModuleController {
    QX_CLASS_NAME("QXKappaModuleController")
public:
    using QXModuleController::QXModuleController;
    // Static, so the answer belongs to the class and can be read without making an instance.
    static bool shouldStayAlive() { return true; }
};

// A module that offers a data model, which is what brings it into the merged store model. Kappa1
// and Kappa2 declare none.
class Sigma : public QXModuleController {
    QX_CLASS_NAME("QXSigmaModuleController")
public:
    using QXModuleController::QXModuleController;
    static std::optional<QXModuleDataModel> coreDataModel()
    {
        // Both names come from kClassName: QXSigmaModuleController gives the model
        // QXSigmaDataModel and the base version QXSigmaDataModel_1_0. Renaming the class would
        // therefore rename its model too.
        return QXModuleDataModel(coreDataModelNameForClassName(kClassName), {},
                                 coreDataModelBaseVersionForClassName(kClassName));
    }
};

class RegistryTest : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, so the common modules are known even
    // when a single test is run through a filter.
    void SetUp() override { registerTestModules(); }
};

TEST_F(RegistryTest, ModulesAreFoundByTheSchemeTheirNameGives)
{
    struct Case {
        const char* scheme;
        const char* className;
    };
    // A null class name means that no module should answer. Schemes match without regard to case,
    // so "QX-Chats" finds the same class as "qx-chats".
    const Case cases[] = {
        {"qx-life", "QXLifeModuleController"},
        {"qx-chats", "QXChatsModuleController"},
        {"QX-Chats", "QXChatsModuleController"},
        {"qx-gamecenter", "QXGameCenterModuleController"},
        {"qx-zeta", "QXZetaModuleController"},
        {"qx-unknown", nullptr},
        {"", nullptr},
        {"http", nullptr},
    };
    for (const auto& [scheme, className] : cases) {
        const auto found = QXModuleController::moduleControllerClassForURLScheme(QString::fromLatin1(scheme));
        EXPECT_EQ(found.has_value(), className != nullptr) << scheme;
        EXPECT_EQ(QXModuleController::isURLSchemeHandled(QString::fromLatin1(scheme)), className != nullptr) << scheme;
        // The expectations above do not stop the test, so a mismatch gets this far. The guard
        // keeps it from reading an empty optional or a null name.
        if (found && className) {
            EXPECT_EQ(found->className, QString::fromLatin1(className)) << scheme;
        }
    }
    const auto chats = QXModuleController::moduleControllerClassForURLScheme(QStringLiteral("qx-chats"));
    // Asserted, because the lines below read through the optional.
    ASSERT_TRUE(chats);
    EXPECT_TRUE(chats->shouldStayAlive);
    EXPECT_TRUE(chats->needsAuthorizedProfile);
    // Reads the optional directly and so relies on qx-life being registered, which the first row
    // of the table has already checked.
    EXPECT_FALSE(QXModuleController::moduleControllerClassForURLScheme(QStringLiteral("qx-life"))->shouldStayAlive);
}

TEST_F(RegistryTest, ScreensAreFoundUnderTheirModuleAndComponent)
{
    struct Case {
        const char* scheme;
        const char* component;
        const char* className;
    };
    // Scheme and component have to fit together: "chat" exists under qx-chats but is not found
    // under qx-life. A known module without such a screen, like qx-gamecenter, gives nothing, and
    // neither does an empty component.
    const Case cases[] = {
        {"qx-life", "index", "QXLifeViewControllerIndex"},
        {"qx-life", "event", "QXLifeViewControllerEvent"},
        {"qx-chats", "chat", "QXChatsViewControllerChat"},
        {"qx-zeta", "list", "QXZetaViewControllerList"},
        {"qx-life", "chat", nullptr},
        {"qx-gamecenter", "index", nullptr},
        {"qx-unknown", "index", nullptr},
        {"qx-life", "", nullptr},
    };
    for (const auto& [scheme, component, className] : cases) {
        const auto found = QXModuleController::moduleViewControllerClassForURLSchemePathComponent(QString::fromLatin1(scheme),
                                                                                                 QString::fromLatin1(component));
        EXPECT_EQ(found.has_value(), className != nullptr) << scheme << " " << component;
        if (found && className) {
            EXPECT_EQ(found->className, QString::fromLatin1(className));
        }
    }
}

TEST_F(RegistryTest, BasesAndSkippedNamesAreNeverScreens)
{
    struct Case {
        QString className;
        bool registers;
    };
    // Registering by hand as the bases and the two directly opened pickers would.
    const Case cases[] = {
        {QStringLiteral("QXConferenceInvitationContactsViewController"), false},
        {QStringLiteral("QXExternalAppsNotificationContactsViewController"), false},
        {QStringLiteral("QXLifeViewController"), false}, // no component
        {QStringLiteral("ViewControllerIndex"), false},  // no module
        {QStringLiteral("QXOmegaViewControllerIndex"), true},
    };
    for (const auto& [className, registers] : cases) {
        // The entry is built by hand so that the name can be chosen freely. The maker is the same
        // for all rows and is not called here, so only the name decides whether the registration
        // is accepted.
        QXModuleViewControllerClass screenClass{className, [](const std::shared_ptr<QXContextMutable>& context) {
                                                    return QXModuleViewController::initWithContext<ZetaIndex>(context);
                                                }};
        EXPECT_EQ(QXModuleController::registerModuleViewControllerClass(screenClass), registers) << className.toStdString();
    }
    // A screen's module need not be registered: its scheme comes from the names alone.
    EXPECT_TRUE(QXModuleController::moduleViewControllerClassForURLSchemePathComponent(QStringLiteral("qx-omega"),
                                                                                     QStringLiteral("index")));
    // Registering a screen does not make its module known: the screen can be looked up while the
    // scheme still counts as unhandled.
    EXPECT_FALSE(QXModuleController::isURLSchemeHandled(QStringLiteral("qx-omega")));

    // The opting-out bases refuse their own name and take their subclasses.
    QXModuleViewController::registerModuleViewController<QXModuleTableViewController>();
    QXModuleViewController::registerModuleViewController<QXModuleWebViewController>();
    QXModuleViewController::registerModuleViewController<QXModuleViewController>();
    // Cut at "ViewController", the name QXModuleTableViewController leaves the module
    // "ModuleTable" and no component. Had it been accepted, it would sit under qx-moduletable, so
    // these are the places to look, with an empty component and with "index".
    for (const char* scheme : {"qx-moduletable", "qx-moduleweb", "qx-module"})
        for (const char* component : {"", "index"})
            EXPECT_FALSE(QXModuleController::moduleViewControllerClassForURLSchemePathComponent(QString::fromLatin1(scheme),
                                                                                              QString::fromLatin1(component)));
    EXPECT_TRUE(QXModuleController::moduleViewControllerClassForURLSchemePathComponent(QStringLiteral("qx-zeta"),
                                                                                     QStringLiteral("list")));
}

TEST_F(RegistryTest, ALaterRegistrationReplacesTheEarlierOne)
{
    // The order matters: Kappa2 comes second and has to be the one that is left.
    QXModuleController::registerModuleController<Kappa1>();
    QXModuleController::registerModuleController<Kappa2>();
    const auto kappa = QXModuleController::moduleControllerClassForURLScheme(QStringLiteral("qx-kappa"));
    ASSERT_TRUE(kappa);
    EXPECT_TRUE(kappa->shouldStayAlive);
    // No context is needed, since only the type and the scheme of the new controller are checked.
    const auto made = kappa->make(nullptr);
    ASSERT_TRUE(made);
    // Both classes report the same name, so only the dynamic type proves that the maker was
    // replaced along with the flags.
    EXPECT_TRUE(dynamic_cast<Kappa2*>(made.get()));
    EXPECT_EQ(made->urlScheme(), QStringLiteral("qx-kappa"));

    const auto all = QXModuleController::moduleControllerClasses();
    // One entry under the scheme shows that the later class took the place of the earlier one and
    // was not added beside it.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const QXModuleControllerClass& c) { return c.urlScheme() == "qx-kappa"; }),
              1);
}

TEST_F(RegistryTest, ModulesWithRecordsEnterTheProfileStoreModelMerge)
{
    // Registered twice on purpose: the count further down must still be one, or the same model
    // would enter the merge twice.
    QXModuleController::registerModuleController<Sigma>();
    QXModuleController::registerModuleController<Sigma>();
    const auto entries = QXModuleDataModelRegistry::modules();
    const auto sigma = std::find_if(entries.begin(), entries.end(),
                                    [](const QXModuleDataModelEntry& entry) { return entry.urlScheme == "qx-sigma"; });
    // Asserted, because the iterator is read below and reading the end iterator is undefined.
    ASSERT_NE(sigma, entries.end());
    EXPECT_EQ(sigma->moduleControllerClassName, QStringLiteral("QXSigmaModuleController"));
    EXPECT_EQ(sigma->dataModel.name(), QStringLiteral("QXSigmaDataModel"));
    EXPECT_EQ(sigma->dataModel.currentVersionName(), QStringLiteral("QXSigmaDataModel_1_0"));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const QXModuleDataModelEntry& entry) { return entry.urlScheme == "qx-sigma"; }),
              1);
    // Modules without records stay out of the merge.
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](const QXModuleDataModelEntry& entry) { return entry.urlScheme == "qx-life"; }));
}

} // namespace
} // namespace shell_test
