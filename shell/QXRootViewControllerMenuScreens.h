#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QXContextMutable;
class QXRootViewControllerModalViewDelegate;

namespace ui {
class ViewController;
}

// The online archive's list screen as the application menu opens it. The archive subsystem
// derives its index screen from this and registers a maker with the root screen
// (QXRootViewController::setArchiveIndexMaker).
class QXArchiveIndexScreen {
public:
    virtual ~QXArchiveIndexScreen() = default;
    // The archive's close button asks the delegate to close the screen.
    virtual void setModalViewDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) = 0;
    // "interlocutorID" (64-bit number) shows one interlocutor's archive; "conferenceID" one
    // conference's.
    virtual void performActionWithParameters(const QVariantMap& parameters) = 0;
    // Wrapped in a navigation controller and presented modally, animated, on `controller`.
    virtual void presentModallyOn(ui::ViewController* controller) = 0;
};

// initWithContext: of the archive index.
using QXArchiveIndexMaker = std::function<std::shared_ptr<QXArchiveIndexScreen>(const std::shared_ptr<QXContextMutable>&)>;
// initWithConferenceId:context: of the conference picker; an empty identifier starts a new
// conference.
using QXConferencePickerMaker =
    std::function<std::shared_ptr<ui::ViewController>(const QString& conferenceId, const std::shared_ptr<QXContextMutable>&)>;
