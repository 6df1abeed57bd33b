#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

class QAbstractButton;
class QLabel;

namespace kv {

// A one-line text that shrinks its font from the largest size to the smallest before it is
// cut with an ellipsis.
class FitLabel : public QWidget
{
    Q_OBJECT

public:
    FitLabel(const QString &text, int maxPixelSize, int minPixelSize, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment)
    {
        m_alignment = alignment;
        update();
    }
    // The pixel size and the text as they are drawn at the current width.
    int shownPixelSize() const;
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_max;
    int m_min;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};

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

// A bordered, button-like box with an icon and a label.
class IconTextTile : public QFrame
{
    Q_OBJECT

public:
    IconTextTile(const QIcon &icon, const QString &label, std::optional<double> width = {},
                 std::optional<double> height = {}, QWidget *parent = nullptr);

    QString label() const;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FitLabel *m_label = nullptr;
};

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
