#include "tests/support/OverlappingTexts.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <QRectF>

#include <algorithm>
#include <vector>

namespace qxtest {

int textsOverOneAnother(const ui::View* view)
{
    if (!view || !view->window() || view->isHidden())
        return 0;
    std::vector<QRectF> texts;
    for (ui::View* subview : view->subviews())
        if (const auto* label = dynamic_cast<const ui::Label*>(subview))
            if (!label->isHidden() && label->layer()->opacity() > 0 && !label->text().isEmpty())
                texts.push_back(label->frame());
    // Lines that only touch (a name over its description, each rounded to whole points) are
    // not over one another; two texts are when they share most of a line's height.
    const auto over = [](const QRectF& one, const QRectF& other) {
        const QRectF shared = one & other;
        return shared.width() > 0 && shared.height() > std::min(one.height(), other.height()) / 2;
    };
    int most = 0;
    for (const QRectF& text : texts)
        most = std::max(most, int(std::count_if(texts.begin(), texts.end(),
                                                [&](const QRectF& other) { return over(text, other); })));
    return most;
}

} // namespace qxtest
