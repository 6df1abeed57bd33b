#include "widgets/wide_layout.h"

#include <QWidget>

namespace kv {

QWidget *mediaWindow(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

bool isWideLayout(const QWidget *context)
{
    const QWidget *window = mediaWindow(context);
    return window && isWideLayout(window->width());
}

} // namespace kv
