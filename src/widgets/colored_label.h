/*
 * Declares a widget that keeps its colour itself but reads the heading text and the band's
 * visibility back from the label.
 */
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kv {

// A child with an optional tinted heading band above it.
class ColoredLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
    Q_PROPERTY(bool bandShown READ isBandShown WRITE setBandShown)
public:
    explicit ColoredLabel(QWidget *parent = nullptr);

    QString label() const;
    void setLabel(const QString &label);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    bool isBandShown() const;
    void setBandShown(bool shown);
    // Takes the child over.
    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);

    QLabel *band() const { return m_band; }

private:
    // The constructor passes this default through setColour() to style the band.
    QColor m_colour = Qt::blue;
    QLabel *m_band;
    QVBoxLayout *m_column;
    // Turns null by itself when the child is destroyed elsewhere, so child() does not return a
    // dangling pointer.
    QPointer<QWidget> m_child;
};

} // namespace kv
