#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/Image.h"

#include <QString>

class QXLifeImageFetcher;

// Told when a download of the life image fetcher ends with a picture (or one that could not be
// decoded: a null image). A failed download ends silently; the failure call is never made.
class QXLifeImageFetcherDelegate {
public:
    virtual ~QXLifeImageFetcherDelegate() = default;
    virtual void lifeImageFetcherDidFailFetchingImageWithTagWithError(QXLifeImageFetcher&, const QString& tag,
                                                                      const fnd::Error& error) = 0;
    virtual void lifeImageFetcherDidFinishFetchingImageWithTag(QXLifeImageFetcher&, const ui::Image& image,
                                                               const QString& tag) = 0;
};
