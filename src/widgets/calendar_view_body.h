#pragma once

#include "models/enums.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kv {

// Shows the month, week or day page of the calendar for a date; the pages come from the
// events screens through the page builder.
class CalendarViewBody : public QWidget
{
    Q_OBJECT
public:
    using PageBuilder
        = std::function<QWidget *(CalendarView view, const QDate &date, QWidget *parent)>;

    explicit CalendarViewBody(QWidget *parent = nullptr);

    void setPageBuilder(const PageBuilder &builder);
    // Builds the page of the view for the date in place of the one shown.
    void showPage(CalendarView view, const QDate &date);
    QWidget *page() const { return m_page; }

private:
    PageBuilder m_builder;
    QVBoxLayout *m_box;
    QWidget *m_page = nullptr;
};

} // namespace kv
