#pragma once

#include <QPushButton>

class QLabel;

namespace kv {

// A push button that Enter presses as well as Space, outside dialogs too.
class EnterButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A large square menu tile: an icon above a label of up to two lines.
class TileButton : public EnterButton
{
    Q_OBJECT

public:
    TileButton(const QIcon &icon, const QString &label, QSize size, QWidget *parent = nullptr);
    QString label() const;

private:
    QLabel *m_label;
};

} // namespace kv
