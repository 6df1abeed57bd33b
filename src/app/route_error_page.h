#pragma once

#include <QWidget>

namespace kv {

// What the router shows for a location it cannot open: a title, the error and a way home.
class RouteErrorPage : public QWidget
{
    Q_OBJECT

public:
    explicit RouteErrorPage(const QString &error, QWidget *parent = nullptr);

Q_SIGNALS:
    void homeRequested();
};

} // namespace kv
