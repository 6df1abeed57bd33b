#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace kv {

// An expandable tile with a title that reveals one explanatory text.
class InfoTextTile : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString detail READ detailText WRITE setDetail)
public:
    explicit InfoTextTile(QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString detailText() const;
    void setDetail(const QString &detail);

    QToolButton *header() const { return m_header; }
    QLabel *detail() const { return m_detail; }

private:
    QToolButton *m_header;
    QLabel *m_detail;
};

} // namespace kv
