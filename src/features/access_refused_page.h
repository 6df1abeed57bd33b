#pragma once

#include <QWidget>

namespace kv {

class Router;

// What a route shows to a user whose role or rights do not let it open the screen: a line
// that says so and a way back to the home page.
class AccessRefusedPage : public QWidget
{
    Q_OBJECT

public:
    explicit AccessRefusedPage(Router *router, QWidget *parent = nullptr);
};

} // namespace kv
