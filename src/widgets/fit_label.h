#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <optional>

namespace kv {

// A one-line text that shrinks its font from the largest size to the smallest before it is
// cut with an ellipsis.
class FitLabel : public QWidget
{
    Q_OBJECT

public:
    explicit FitLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The largest and the smallest font size tried, in the design's pixels.
    void setPixelSizeRange(int maxPixelSize, int minPixelSize);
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
    int m_max = 16;
    int m_min = 14;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};

} // namespace kv
