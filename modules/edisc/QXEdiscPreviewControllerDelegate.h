#pragma once

// Told by the preview screen when it has appeared and when the user leaves it.
class QXEdiscPreviewControllerDelegate {
public:
    virtual ~QXEdiscPreviewControllerDelegate() = default;
    virtual void previewPresented() = 0;
    virtual void previewDismissed() = 0;
};
