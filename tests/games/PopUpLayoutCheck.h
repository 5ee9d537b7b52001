#pragma once

#include "platform/game/Label.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Node.h"
#include "platform/game/Sprite.h"

#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <vector>

namespace popup_test {

// What a reader of a game's pop-up would find wrong with its layout: the lines of two labels
// lying over each other or over a button, a label's text cut, or text outside the pop-up's
// picture. Empty when the pop-up reads cleanly. Rectangles are in the pop-up layer's points.
inline QStringList popUpLayoutFaults(const game::Node& popUp)
{
    struct Part {
        QString name;
        QRectF rect;
        const game::Label* label;
    };
    std::vector<Part> parts;
    QRectF picture;
    const auto collect = [&](const auto& self, const game::Node& node, const QTransform& toPopUp) -> void {
        for (const auto& child : node.children()) {
            if (!child->isVisible())
                continue;
            if (const auto* label = dynamic_cast<const game::Label*>(child.get())) {
                parts.push_back({label->string(), toPopUp.mapRect(label->textBoundingBox()), label});
            } else if (const auto* button = dynamic_cast<const game::MenuItemImage*>(child.get())) {
                parts.push_back({QStringLiteral("a button"), toPopUp.mapRect(button->boundingBox()), nullptr});
            } else if (dynamic_cast<const game::Sprite*>(child.get()) && picture.isNull()) {
                picture = toPopUp.mapRect(child->boundingBox());
            }
            self(self, *child, child->nodeToParentTransform() * toPopUp);
        }
    };
    collect(collect, popUp, QTransform());

    QStringList faults;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& a = parts[i];
        if (a.label) {
            if (a.label->lines().join(u' ').simplified() != a.name.simplified())
                faults << QStringLiteral("\"%1\" is cut to \"%2\"").arg(a.name, a.label->lines().join(u' '));
            if (!picture.isNull() && !picture.contains(a.rect))
                faults << QStringLiteral("\"%1\" leaves the picture").arg(a.name);
        }
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const Part& b = parts[j];
            if ((a.label || b.label) && a.rect.intersects(b.rect))
                faults << QStringLiteral("\"%1\" overlaps \"%2\"").arg(a.name, b.name);
        }
    }
    return faults;
}

} // namespace popup_test
