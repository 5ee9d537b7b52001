#pragma once

#include <QString>
#include <QVariant>

// The text a badge shows for an observed value: a collection's count, a number's decimal
// form, a text as it is; "0" (and nothing at all) shows no badge, the empty text.
QString qxBadgeTextWithObject(const QVariant& object);
