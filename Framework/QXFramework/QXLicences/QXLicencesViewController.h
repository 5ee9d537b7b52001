#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

class QXLicencesView;

// The screen titled "Licencje" that shows the application's licence page (the notices of the
// libraries it uses), with a "Wróć" button that closes it. Opened modally from the toolbox.
class QXLicencesViewController : public ui::ViewController {
public:
    // The page among the application's resources.
    inline static const QString kLicencePagePath = QStringLiteral(":/licence.html");

    void loadView() override;
    void backAction();
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    QXLicencesView* licencesView();
};
