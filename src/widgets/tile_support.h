/*
 * Inline helpers for tile widgets: they test for a key that counts as a tap and make altered
 * copies of a colour or font.
 */
#pragma once

// Small pieces the tile controls share.

#include <QColor>
#include <QFont>
#include <QKeyEvent>

#include "widgets/widget_style.h"

namespace kv::tiles {

inline bool isActivationKey(const QKeyEvent *event)
{
    // Return is the main key, Enter the keypad's.
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
}

inline QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

inline QFont fontOfPixels(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(scriptPixels(pixels));
    return font;
}

} // namespace kv::tiles
