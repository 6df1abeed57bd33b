#pragma once

#include "widgets/fit_label.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

class QAbstractButton;

namespace kv {

// The list tile of settings menus, filter panels and forms: icon and "title : value", a
// clear button or a trailing text, optionally a description line above.
class MenuTile : public QFrame
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        std::optional<QString> value;
        std::optional<QString> description;
        QIcon icon;
        bool clearable = false; // offers the clear button (the caller reacts to cleared())
        bool disabled = false;
        QColor highlightColour;
        std::optional<QString> trailingText;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        bool highlighted = false;
        QColor backgroundColour;
    };

    explicit MenuTile(Options options, QWidget *parent = nullptr);

    // "title : value" with a value (even an empty one), else the title and two blanks.
    static QString lineText(const QString &title, const std::optional<QString> &value);

    const Options &options() const { return m_options; }
    QString text() const;
    QAbstractButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void tapped();
    void cleared();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect tileRect() const;

    Options m_options;
    FitLabel *m_line = nullptr;
    QAbstractButton *m_clear = nullptr;
};

} // namespace kv
