#pragma once

#include <QPushButton>

class QLabel;

namespace kv {

// A theme icon by its freedesktop name, from the installed icon theme even where the platform
// names none.
QIcon featureIcon(const QString &themeName);

// A large square menu tile: an icon above a label of up to two lines. Enter and Space press
// it, as a click does.
class TileButton : public QPushButton
{
    Q_OBJECT

public:
    TileButton(const QIcon &icon, const QString &label, QSize size, QWidget *parent = nullptr);
    QString label() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label;
};

} // namespace kv
