#pragma once

#include <QtGlobal>

class QXStatusSelectionViewController;

// Told of the status the user picked; what to do with it is the receiver's choice.
class QXStatusSelectionViewControllerDelegate {
public:
    virtual ~QXStatusSelectionViewControllerDelegate() = default;
    virtual void statusSelectionViewControllerPickedStatusCode(QXStatusSelectionViewController* controller, qint32 code) = 0;
};
