#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

namespace kv {

// The round icon button of the product detail page.
class ProductDetailActionButton : public QWidget
{
    Q_OBJECT

public:
    explicit ProductDetailActionButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kv
