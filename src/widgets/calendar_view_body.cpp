/*
 * Holds one calendar page at a time; setPageBuilder only stores the builder, so without one
 * showPage leaves the body empty.
 */
#include "widgets/calendar_view_body.h"

#include <QVBoxLayout>

namespace kv {

CalendarViewBody::CalendarViewBody(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    setPalette(p);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
}

void CalendarViewBody::setPageBuilder(const PageBuilder &builder)
{
    m_builder = builder;
}

void CalendarViewBody::showPage(CalendarView view, const QDate &date)
{
    // Deleting the old page also takes it out of the layout.
    delete m_page;
    m_page = m_builder ? m_builder(view, date, this) : nullptr;
    if (m_page)
        m_box->addWidget(m_page);
}

} // namespace kv
