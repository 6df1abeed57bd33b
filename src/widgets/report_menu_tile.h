#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

class QLabel;

namespace kv {

// A card row of the report menu: icon, title and a forward arrow; a click anywhere taps it.
class ReportMenuTile : public QFrame
{
    Q_OBJECT

public:
    ReportMenuTile(const QIcon &icon, const QString &title, QWidget *parent = nullptr);

    QString title() const;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title = nullptr;
};

} // namespace kv
