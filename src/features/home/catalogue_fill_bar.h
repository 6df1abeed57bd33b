#pragma once

// The strip at the top of the home page while the product catalogue is first downloaded: a
// determinate bar and the counts "stored / total", gone once the fill has ended. The rest of
// the page stays in use meanwhile.

#include <QFrame>

class QLabel;
class QProgressBar;

namespace kv {

struct CacheProgress;

class CatalogueFillBar : public QFrame
{
    Q_OBJECT

public:
    explicit CatalogueFillBar(QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }
    // "stored / total" in the profile's digits and direction.
    QString countText() const;

private:
    void display(const CacheProgress &progress);

    QLabel *m_title;
    QLabel *m_count;
    QProgressBar *m_bar;
};

} // namespace kv
