#include "features/home/catalogue_fill_bar.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/session_data.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace kv {

CatalogueFillBar::CatalogueFillBar(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_count(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName(u"catalogueFill"_s);
    setLayoutDirection(currentProfile().textDirection);
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    m_title->setObjectName(u"catalogueFillTitle"_s);
    m_title->setText(Tr {u"وەرگرتنی بەرهەمەکان"_s, u"دریافت محصولات"_s, u"Downloading products"_s});
    m_count->setObjectName(u"catalogueFillCount"_s);
    // The count is never squeezed below its text; the bar gives way.
    m_count->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_bar->setObjectName(u"catalogueFillBar"_s);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(12);
    row->addWidget(m_title);
    row->addWidget(m_bar, 1);
    row->addWidget(m_count);

    Notifier<CacheProgress> &fill = catalogueFillState();
    connect(&fill, &NotifierBase::changed, this, [this, &fill] { display(fill.state()); });
    display(fill.state());
}

void CatalogueFillBar::display(const CacheProgress &progress)
{
    const bool running = progress.total > 0 && !progress.finished;
    if (!running) {
        setVisible(false);
        return;
    }
    m_bar->setRange(0, int(progress.total));
    m_bar->setValue(int(qMin(progress.stored, progress.total)));
    // Digits alone set no direction: the mark makes the line right to left where the profile
    // is, so that its reader meets the stored count first.
    const QString direction
        = currentProfile().textDirection == Qt::RightToLeft ? u"\u200F"_s : QString();
    m_count->setText(direction
                     + toLocalDigits(currentProfile(), groupThousands(progress.stored) + u" / "_s
                                                           + groupThousands(progress.total)));
    // The text first, then shown: showing lays the strip out for the text it holds. A longer
    // count on a strip in sight gets its room now, not on a later turn, so that no frame
    // shows it cut.
    setVisible(true);
    layout()->activate();
}

QString CatalogueFillBar::countText() const
{
    return m_count->text();
}

} // namespace kv
