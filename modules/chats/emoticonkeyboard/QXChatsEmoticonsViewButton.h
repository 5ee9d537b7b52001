/*
 * Holds a key's two colour sets and the flag that chooses between them. Touch handlers change the
 * flag through setDimmed(), while owners fill the sets, usually in one go with setColors().
 * drawRect() reads both at drawing time, so nothing painted is cached here.
 */
#pragma once

#include "platform/ui/Button.h"

// A flat key of the emoticon keyboard: a vertical two-colour gradient with a top, a left and a
// bottom edge line, all in a second set of colours while dimmed (held down).
class QXChatsEmoticonsViewButton : public ui::Button {
public:
    explicit QXChatsEmoticonsViewButton(const QRectF& frame = QRectF());

    // One complete look of the key. Two of these are kept, so drawing selects a whole set at once
    // and never mixes resting and held colours.
    struct Colors {
        ui::Color topLine;
        ui::Color leftLine;
        ui::Color bottomLine;
        ui::Color topGradient;
        ui::Color bottomGradient;
    };

    // The colours at rest and while held down.
    void setColors(const Colors& normal, const Colors& held)
    {
        // Both sets are replaced before the single redraw request, so a key that is held down
        // during a theme change also gets its new colours.
        normalColors_ = normal;
        dimmedColors_ = held;
        setNeedsDisplay();
    }

    // The single-colour setters from here on store the value and request no redraw; the colour
    // shows when the key is next drawn.
    ui::Color topLineColor() const { return normalColors_.topLine; }
    void setTopLineColor(const ui::Color& color) { normalColors_.topLine = color; }
    ui::Color leftLineColor() const { return normalColors_.leftLine; }
    void setLeftLineColor(const ui::Color& color) { normalColors_.leftLine = color; }
    ui::Color bottomLineColor() const { return normalColors_.bottomLine; }
    void setBottomLineColor(const ui::Color& color) { normalColors_.bottomLine = color; }
    ui::Color topGradientColor() const { return normalColors_.topGradient; }
    void setTopGradientColor(const ui::Color& color) { normalColors_.topGradient = color; }
    ui::Color bottomGradientColor() const { return normalColors_.bottomGradient; }
    void setBottomGradientColor(const ui::Color& color) { normalColors_.bottomGradient = color; }
    // The "Selected" names stand for the dimmed set, used while isDimmed() is true.
    ui::Color topLineColorSelected() const { return dimmedColors_.topLine; }
    void setTopLineColorSelected(const ui::Color& color) { dimmedColors_.topLine = color; }
    ui::Color leftLineColorSelected() const { return dimmedColors_.leftLine; }
    void setLeftLineColorSelected(const ui::Color& color) { dimmedColors_.leftLine = color; }
    ui::Color bottomLineColorSelected() const { return dimmedColors_.bottomLine; }
    void setBottomLineColorSelected(const ui::Color& color) { dimmedColors_.bottomLine = color; }
    ui::Color topGradientColorSelected() const { return dimmedColors_.topGradient; }
    void setTopGradientColorSelected(const ui::Color& color) { dimmedColors_.topGradient = color; }
    ui::Color bottomGradientColorSelected() const { return dimmedColors_.bottomGradient; }
    void setBottomGradientColorSelected(const ui::Color& color) { dimmedColors_.bottomGradient = color; }

    bool isDimmed() const { return dimmed_; }
    // Redraws only when the value changes.
    void setDimmed(bool value);
    void turnDimOn(ui::Control* sender);
    void turnDimOff(ui::Control* sender);

    void drawRect(const QRectF& rect) override;

private:
    Colors normalColors_;
    Colors dimmedColors_;
    // Starts at rest, so the first drawing uses normalColors_.
    bool dimmed_ = false;
};
