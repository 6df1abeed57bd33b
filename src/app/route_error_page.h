#pragma once

#include "features/feature_page.h"

namespace kv {

// What the router shows for a location it cannot open: a title, the error, the way back and
// a way home.
class RouteErrorPage : public FeaturePage
{
    Q_OBJECT

public:
    RouteErrorPage(const PageContext &context, const QString &error, QWidget *parent = nullptr);

Q_SIGNALS:
    void homeRequested();
};

} // namespace kv
