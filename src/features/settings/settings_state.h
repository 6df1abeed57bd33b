#pragma once

// What the settings screen shows and changes, without a widget: the server's setting rows and
// this device's preferences. A server row is written and awaited; only an accepted write
// changes the process-wide value, so a refused one leaves the old value in force and in view.

#include "api/setting_repository.h"
#include "core/app_settings.h"
#include "models/customer.h"
#include "models/enums.h"

#include <QHash>
#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

// A dashboard statistics item as the "Dashboard Items" section lists it.
struct DashboardItemChoice
{
    QString kindName; // the InfoType name, as in "InfoType.Sell"
    QString label;
};

class SettingsState
{
public:
    // How a server row is written: the setting repository's update unless given.
    using RowWriter = std::function<QCoro::Task<ApiResult<Setting>>(Setting)>;

    SettingsState(std::shared_ptr<AppSettings> settings, AppRoles role, RowWriter writer = {});

    AppRoles role() const { return m_role; }
    bool isManager() const;
    bool mayEdit(SettingEditor editor) const;
    // Who may change the row of that name (manager for an unknown one).
    static SettingEditor rowEditor(const QString &name);
    AppSettings &settings() const { return *m_settings; }

    // ---- Server rows ----
    // The text a text tile shows: the process-wide value in force.
    static QString rowText(const QString &name);
    static bool rowSwitch(const QString &name);
    // Writes the row and, once the server (or the local store, where the rule lets it) has
    // taken it, sets the process-wide value. The empty text on success, else the message to
    // show; a value that does not read as the row's kind is refused without a write.
    QCoro::Task<QString> saveRowText(QString name, QString text);
    QCoro::Task<QString> saveRowSwitch(QString name, bool on);

    // ---- Preferences ----
    // Each returns the empty text on success, else the message to show; a failed write keeps
    // the process-wide value as it was.
    QString saveBool(const QString &key, bool on);
    bool readBool(const QString &key, bool defaultValue) const;
    static QStringList workModeChoices();
    QString workModeText() const;
    QString saveWorkMode(const QString &text);
    static QStringList softwareModeChoices();
    QString softwareModeText() const;
    QString saveSoftwareMode(const QString &text);
    static QStringList unitModeChoices();
    QString unitModeText() const;
    QString saveUnitMode(const QString &text);
    static QStringList visitorCommissionChoices();
    static QStringList sellPriceChoices();
    static const QList<double> &scaleSteps();
    // The step of the stored scale: the nearest of the eight.
    int scalePosition() const;
    QString saveScale(int position);
    QString saveRecordsPerPage(const QString &text);
    QString saveTablePrintFont(double size);
    // Makes the customer the default of fresh invoices and stores its id.
    QString saveDefaultCustomer(const Customer &customer);

    // ---- Dashboard items ----
    QList<DashboardItemChoice> dashboardItems() const { return m_dashboardItems; }
    void setDashboardItems(const QList<DashboardItemChoice> &items) { m_dashboardItems = items; }
    bool dashboardItemShown(const QString &kindName) const;
    QString saveDashboardItem(const QString &kindName, bool shown);

    // With more than one currency the default currency's text is not edited here.
    static bool isMultiCurrency();

    // ---- What is typed and not yet taken ----
    // A text field's text while it is typed, kept until its edit ends in a save, so that a
    // rebuild of the page shows it again.
    void keepTyped(const QString &name, const QString &text) { m_typed.insert(name, text); }
    void forgetTyped(const QString &name) { m_typed.remove(name); }
    // The typed text of the field, else `stored`.
    QString typedOr(const QString &name, const QString &stored) const
    {
        return m_typed.value(name, stored);
    }

private:
    // A change the user made is told as not saved at once: its write to the file is waited
    // for here, where the program's own writes go on behind.
    bool stored(bool asked) const;
    QString refusedText() const;

    std::shared_ptr<AppSettings> m_settings;
    AppRoles m_role;
    RowWriter m_writer;
    QList<DashboardItemChoice> m_dashboardItems;
    QHash<QString, QString> m_typed;
};

// The customer fresh invoices start with when "Select Default Customer" is on; none (id 0)
// until one is chosen or loaded after sign-in.
Customer &defaultInvoiceCustomer();

// The texts of the settings screen's messages.
QString settingNotANumberText();
QString settingNotAllowedText();
QString preferenceNotSavedText();

} // namespace kv
