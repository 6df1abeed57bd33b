#pragma once

#include "features/feature_page.h"

namespace kv {

// The notification the user acted on: its title, its text and what it carries.
class NotificationPage : public FeaturePage
{
    Q_OBJECT

public:
    NotificationPage(const PageContext &context, const QString &title, const QString &body,
                     const QString &payload, QWidget *parent = nullptr);
};

} // namespace kv
