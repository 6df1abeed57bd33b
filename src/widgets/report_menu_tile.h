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
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)

public:
    explicit ReportMenuTile(QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace kv
