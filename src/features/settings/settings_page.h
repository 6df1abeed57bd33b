#pragma once

// The settings screen: the firm's server rows and this device's preferences in one list,
// each applied the moment it changes.

#include "api/server_settings.h"
#include "features/feature_page.h"
#include "features/settings/settings_state.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace kv {

// The firm's logo with its edit button (managers only), which opens the image picker; shown
// on the settings and the print settings screens.
QWidget *firmLogoTile(const PageContext &context, bool manager);

class SettingsPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit SettingsPage(const PageContext &context, QWidget *parent = nullptr);

    // The keys of the list's tiles in their order (as tile() finds them): server rows, switch
    // preferences and the tiles of their own.
    static QStringList tileKeys();

    SettingsState &state() { return m_state; }
    // The control of a setting by its row or preference key (the object name of the tile).
    QWidget *tile(const QString &key) const;
    // Loads the page: the first time (or after a failure) the view builds the tiles over the
    // server's rows in force; after that it shows the values in force in the same tiles.
    void refresh() override;
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // After each save: the key and the message shown, empty when it was stored.
    void saveFinished(const QString &key, const QString &error);

private:
    QWidget *build();
    // The values in force in every control.
    void showInForce();
    void finish(const QString &key, const QString &error);
    QFormLayout *section(const QString &title);
    // The list in its order, a section a list: server rows and switch preferences by their
    // keys, and the keys of the tiles of their own (addTile).
    static const QList<QStringList> &layoutKeys();
    void addTile(QFormLayout *form, const QString &key);
    // A server row's tile as its row declares it, and a switch preference's.
    void addServerRow(QFormLayout *form, const ServerSettingRow &row);
    void addPreferenceSwitch(QFormLayout *form, const SwitchPreference &preference);
    void saveRow(const QString &name, const QString &text);
    // The values in force in the tiles of server rows and switch preferences.
    void showValues();
    // A preference's drop-down list; pick stores the choice and gives the message to show.
    void addChoice(QFormLayout *form, const QString &key, const QString &title,
                   const QStringList &items, std::function<QString()> current,
                   std::function<QString(const QString &)> pick);
    void addLogo(QFormLayout *form);
    void addBanner(QFormLayout *form);
    void addDarkMode(QFormLayout *form);
    void addScale(QFormLayout *form);
    void addLanguage(QFormLayout *form);
    void addDefaultCustomer(QFormLayout *form);
    void addPrintFont(QFormLayout *form);
    void addRecordsPerPage(QFormLayout *form);
    void addSoftwareMode(QFormLayout *form);
    void addUnitMode(QFormLayout *form);
    void addWorkMode(QFormLayout *form);
    void openBanner();
    void pickDefaultCustomer();

    // The page scope's, kept across a rebuild of the page.
    SettingsState &m_state;
    AsyncValueView<ServerSettings> *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<std::function<void()>> m_refreshers;
    QString m_lastError;
};

} // namespace kv
