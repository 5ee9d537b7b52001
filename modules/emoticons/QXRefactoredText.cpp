/*
 * Joins the elements' descriptions into one bracketed text, each followed by a comma: pieces "a"
 * and "b" give "(a,b,)".
 */
#include "modules/emoticons/QXRefactoredText.h"

QString descriptionOfRefactoredText(const QXRefactoredText& text)
{
    QString description = QStringLiteral("(");
    for (const QXRefactoredTextElement& element : text) {
        description += element.description();
        description += QLatin1Char(',');
    }
    description += QLatin1Char(')');
    return description;
}
