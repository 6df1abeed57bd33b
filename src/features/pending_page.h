#pragma once

#include <QWidget>

namespace kv {

// Stands for a screen that a later version brings: its title and a line that says so, so
// that the way to it can already be walked.
class PendingPage : public QWidget
{
    Q_OBJECT

public:
    explicit PendingPage(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace kv
