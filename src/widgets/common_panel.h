#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

namespace kv {

// The frame of the shared dialogs: the content with 20 of padding on both sides, on the
// window's background, within rounded corners of radius 12.
class CommonPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CommonPanel(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
};

} // namespace kv
