#pragma once

#include "modules/emoticons/QXRefactoredText.h"
#include "platform/ui/Font.h"

#include <QList>
#include <QString>

#include <memory>

// Where an emoticon label takes its refactored texts and line heights from.
class QXNewEmoticonLabelDataSource {
public:
    virtual ~QXNewEmoticonLabelDataSource() = default;

    // refactoredText:forWidth:
    virtual std::shared_ptr<const QXRefactoredText> refactoredTextForWidth(const QString& text, qreal width) = 0;
    // lineHeightsForRefactoredText:font:width: one height per line.
    virtual QList<qreal> lineHeightsForRefactoredTextFontWidth(const QXRefactoredText& text, const ui::Font& font,
                                                               qreal width) = 0;
};
