#pragma once

#include "features/feature_pages.h"

#include <QWidget>

namespace kv {

// The notification the user acted on: its title, its text and what it carries.
class NotificationPage : public QWidget
{
    Q_OBJECT

public:
    NotificationPage(const PageContext &context, const QString &title, const QString &body,
                     const QString &payload, QWidget *parent = nullptr);
};

} // namespace kv
