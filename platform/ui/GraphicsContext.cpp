/*
 * Keeps a stack of painters, whose top is the one drawing code uses, and a second stack of bitmaps
 * being drawn into. Beginning an image context adds to both, getting the image reads the newest
 * bitmap, and ending the context removes its entries. The stacks have no lock, and each begin
 * needs its end.
 */
#include "platform/ui/GraphicsContext.h"

#include "platform/ui/Screen.h"

#include <memory>
#include <vector>

namespace ui {

namespace {

std::vector<QPainter*>& contextStack()
{
    static std::vector<QPainter*> stack;
    return stack;
}

struct ImageContext {
    QImage bitmap;
    std::unique_ptr<QPainter> painter;
    qreal scale = 1;
};

std::vector<std::unique_ptr<ImageContext>>& imageContexts()
{
    static std::vector<std::unique_ptr<ImageContext>> contexts;
    return contexts;
}

} // namespace

QPainter* graphicsGetCurrentContext()
{
    auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back();
}

void graphicsPushContext(QPainter* painter)
{
    contextStack().push_back(painter);
}

void graphicsPopContext()
{
    auto& stack = contextStack();
    if (!stack.empty())
        stack.pop_back();
}

void graphicsBeginImageContext(const QSizeF& size)
{
    graphicsBeginImageContextWithOptions(size, false, 1.0);
}

void graphicsBeginImageContextWithOptions(const QSizeF& size, bool opaque, qreal scale)
{
    if (scale <= 0)
        scale = Screen::mainScreen().scale();
    auto context = std::make_unique<ImageContext>();
    context->scale = scale;
    // Partial pixels round up and a side is at least 1: 10.5 by 0 points at scale 2 gives 21 by 1.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
    context->bitmap = QImage(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    context->bitmap.fill(opaque ? Qt::white : Qt::transparent);
    context->painter = std::make_unique<QPainter>(&context->bitmap);
    context->painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    context->painter->scale(scale, scale);
    graphicsPushContext(context->painter.get());
    imageContexts().push_back(std::move(context));
}

Image graphicsGetImageFromCurrentImageContext()
{
    auto& contexts = imageContexts();
    // Null also when another painter has been pushed above the bitmap's.
    if (contexts.empty() || graphicsGetCurrentContext() != contexts.back()->painter.get())
        return Image();
    const ImageContext& context = *contexts.back();
    // A deep copy, so later drawing in the still open context leaves the returned image unchanged.
    return Image(context.bitmap.copy(), context.scale);
}

void graphicsEndImageContext()
{
    auto& contexts = imageContexts();
    if (contexts.empty())
        return;
    auto& stack = contextStack();
    // Searched for rather than popped, since other painters may lie above it.
    auto it = std::find(stack.begin(), stack.end(), contexts.back()->painter.get());
    if (it != stack.end())
        stack.erase(it);
    contexts.back()->painter->end();
    contexts.pop_back();
}

void rectFill(const QRectF& rect)
{
    if (QPainter* p = graphicsGetCurrentContext())
        p->fillRect(rect, p->brush());
}

} // namespace ui
