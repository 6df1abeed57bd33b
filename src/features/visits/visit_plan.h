#pragma once

// The weekly visit plan ("assigning" on a narrow window, and for every visitor): a manager
// ticks the customers a visitor is to see on a day of the week and saves them as planned
// visits of the coming such day; a visitor sees his own customers planned for the day.

#include "features/feature_page.h"
#include "models/customer.h"
#include "models/enums.h"
#include "models/visit.h"

#include <QMap>

class QComboBox;
class QPushButton;
class QToolButton;

namespace kv {

class CustomerListScreen;

// The day names of the current profile, Sunday first.
QList<std::pair<TypeDay, QString>> visitDayNames();

// Whether the visit is the visitor's plan for that day: dated on the day, with its next date
// on the same day.
bool isPlanOf(const std::optional<Visit> &visit, qint64 visitor, const DateTime &day);

// The new plan of the customer for the day.
Visit newPlanVisit(qint64 visitor, qint64 customer, const DateTime &day);

struct VisitPlanSaveReport
{
    int written = 0;
    int failed = 0;
};

class VisitPlanPage : public FeaturePage
{
    Q_OBJECT

public:
    VisitPlanPage(const PageContext &context, QMap<qint64, Customer> remembered,
                  QWidget *parent = nullptr);

    bool isManager() const { return m_manager; }
    QPushButton *visitorTile() const { return m_visitor; }
    QToolButton *visitorClear() const { return m_clear; }
    QComboBox *dayChoice() const { return m_day; }
    QPushButton *saveButton() const { return m_save; }
    CustomerListScreen *customerList() const { return m_customers; }
    const QMap<qint64, Customer> &rememberedPlan() const { return m_remembered; }
    DateTime plannedDate() const;

    void chooseDay(TypeDay day);
    void chooseVisitor(const Customer &visitor);
    QCoro::Task<void> pickVisitor();
    QCoro::Task<void> loadPlan();
    QCoro::Task<VisitPlanSaveReport> savePlan();
    void refresh() override;

Q_SIGNALS:
    void planLoaded();
    void planSaved(int failed);

private:
    void showVisitor();

    bool m_manager = false;
    QMap<qint64, Customer> m_remembered;
    QPushButton *m_visitor = nullptr;
    QToolButton *m_clear = nullptr;
    QComboBox *m_day = nullptr;
    QPushButton *m_save = nullptr;
    CustomerListScreen *m_customers = nullptr;
};

} // namespace kv
