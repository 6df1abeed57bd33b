#pragma once

#include <functional>

class QWidget;

namespace kv {

// Runs `step` once, on a turn of the event loop after `widget` was first painted, or after
// `latestMs` when it is not painted by then (hidden, or never shown). A page builds its later
// parts this way so that they come after the frame that shows the page, rather than in one
// stretch with its layout and paint. Nothing runs when the widget goes first.
void afterFirstPaint(QWidget *widget, int latestMs, std::function<void()> step);

} // namespace kv
