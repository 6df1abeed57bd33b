/*
 * Declares a tile that reports a left click or an activation key through tapped().
 */
#pragma once

#include "widgets/fit_label.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

namespace kv {

// A bordered, button-like box with an icon and a label.
class IconTextTile : public QFrame
{
    Q_OBJECT

public:
    // Sizes are rounded to whole pixels; an empty one leaves that side to the layout.
    IconTextTile(const QIcon &icon, const QString &label, std::optional<double> width = {},
                 std::optional<double> height = {}, QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Child of the tile, and the sole holder of its text.
    FitLabel *m_label = nullptr;
};

} // namespace kv
