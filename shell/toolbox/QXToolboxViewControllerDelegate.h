#pragma once

class QXToolboxViewController;
struct QXToolboxEntry;

// The opener of the toolbox (the application delegate): decides what a chosen entry opens and
// puts the module bar's selection back when the toolbox closes.
class QXToolboxViewControllerDelegate {
public:
    virtual ~QXToolboxViewControllerDelegate() = default;
    virtual void toolboxViewControllerDidSelectModule(QXToolboxViewController* toolbox, const QXToolboxEntry& entry) = 0;
    virtual void toolboxViewControllerWillClose(QXToolboxViewController* toolbox) = 0;
    virtual void toolboxViewControllerDidClose(QXToolboxViewController* toolbox) = 0;
};
