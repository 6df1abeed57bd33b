#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace kv {

// An image with a round action button over its lower edge; a press is `triggered`.
class ImageWithActionButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)
    Q_PROPERTY(bool buttonShown READ isButtonShown WRITE setButtonShown)
public:
    explicit ImageWithActionButton(QWidget *parent = nullptr);

    QWidget *image() const { return m_image; }
    // Takes the image over, in place of the one before.
    void setImage(QWidget *image);
    QIcon icon() const;
    void setIcon(const QIcon &icon);
    bool isButtonShown() const;
    void setButtonShown(bool shown);

    QToolButton *button() const { return m_button; }

Q_SIGNALS:
    void triggered();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_image;
    QToolButton *m_button;
};

// The same with the edit icon, always shown.
ImageWithActionButton *buildEditableImage(QWidget *image, QWidget *parent = nullptr);

} // namespace kv
