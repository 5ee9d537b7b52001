#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>

// Fills `path` with `brush` over a soft shadow of the path: the shadow colour, moved by
// `offset` and blurred by `blur` points (0: a sharp copy), as dense as the fill (a clear fill
// casts none). The painter's transform applies.
void qxFillPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush, const QColor& shadowColor,
                          const QSizeF& offset, qreal blur);
