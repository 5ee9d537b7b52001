#pragma once

#include "Framework/QXFramework/QXStatusText/QXCharacterSet.h"

#include "platform/ui/TextField.h"

#include <vector>

// A text field that drops prohibited characters from any text set on it in code (what the
// user types passes through editing unchanged; the owner's delegate may refuse it).
class QXTextField_ : public ui::TextField {
public:
    explicit QXTextField_(const QRectF& frame = QRectF());

    const std::vector<QXCharacterSet>& prohibitedCharacterSets() const { return prohibitedCharacterSets_; }
    void setProhibitedCharacterSets(std::vector<QXCharacterSet> sets) { prohibitedCharacterSets_ = std::move(sets); }

    // Stores the text with every character of every prohibited set removed.
    void setText(const QString& text);

    // The filtering itself.
    static QString textByRemovingCharacterSets(const QString& text, const std::vector<QXCharacterSet>& sets);

private:
    std::vector<QXCharacterSet> prohibitedCharacterSets_;
};
