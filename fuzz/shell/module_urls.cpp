// Input: any text, taken as a module URL and applied to a module with three registered screens
// that already shows two of them. Whatever the text, the module must end with at most one
// screen of a class, and the URL it then writes must rebuild the same stack.
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleViewController.h"

#include "platform/ui/View.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <set>
#include <typeindex>

namespace {

class FuzzModule : public QXModuleController {
    QX_CLASS_NAME("QXFuzzModuleController")
public:
    using QXModuleController::QXModuleController;
};

class FuzzIndex : public QXModuleViewController {
    QX_CLASS_NAME("QXFuzzViewControllerIndex")
public:
    using QXModuleViewController::QXModuleViewController;
};

class FuzzEvent : public QXModuleViewController {
    QX_CLASS_NAME("QXFuzzViewControllerEvent")
public:
    using QXModuleViewController::QXModuleViewController;
};

class FuzzChat : public QXModuleViewController {
    QX_CLASS_NAME("QXFuzzViewControllerChat")
public:
    using QXModuleViewController::QXModuleViewController;
};

// The module under test and its copy both come from here, so they start out alike and can differ
// only by the URLs set on them afterwards.
std::shared_ptr<QXModuleController> loadedModule()
{
    auto module = QXModuleController::initWithContext<FuzzModule>(nullptr);
    module->view();
    return module;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QApplication keeps references to argc and argv for as long as it lives, so both need static
    // storage rather than a place on this function's stack.
    static int argc = 1;
    static char name[] = "fuzz_module_urls";
    static char* argv[] = {name, nullptr};
    // The entry point runs many times in one process, while only one QApplication may exist. The
    // static initializer therefore creates it and registers the classes on the first input only,
    // and the object is never deleted.
    static QApplication* application = [] {
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        ui::View::setAnimationsEnabled(false);
        QXModuleController::registerModuleController<FuzzModule>();
        QXModuleViewController::registerModuleViewController<FuzzIndex>();
        QXModuleViewController::registerModuleViewController<FuzzEvent>();
        QXModuleViewController::registerModuleViewController<FuzzChat>();
        return made;
    }();
    Q_UNUSED(application);

    const QUrl url(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const auto module = loadedModule();
    module->setURL(QUrl(QStringLiteral("qx-fuzz:/index/event?event_id=7")));
    (void)module->canHandleURL(url);
    module->setURLAnimated(url, true);

    std::set<std::type_index> classes;
    for (const auto& screen : module->viewControllers()) {
        // typeid on a reference to a polymorphic object gives its dynamic type, so an event screen
        // next to a chat screen passes, while two event screens trap.
        const ui::ViewController& shown = *screen;
        if (!classes.insert(std::type_index(typeid(shown))).second)
            __builtin_trap();
    }
    if (module->viewControllers().empty())
        __builtin_trap();

    // The comparison uses the URL the module wrote, not the input, so a text that was ignored or
    // normalised is fine. The copy never sees the starting URL, which means everything it shows
    // has to come from the written one.
    const QUrl written = module->url();
    const auto copy = loadedModule();
    copy->setURL(written);
    if (copy->url() != written)
        __builtin_trap();
    return 0;
}
