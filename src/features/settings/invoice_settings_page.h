#pragma once

// The invoice print settings screen: the printer, paper, margins, fonts, the blocks and
// columns printed and the free texts of the current print template, with the firm's name and
// phone. "Save" and the back arrow store the template and close the screen.

#include "features/feature_page.h"
#include "features/settings/invoice_settings_state.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QVBoxLayout;
class QScrollArea;

namespace kv {

class ItemListSheet;

class InvoiceSettingsPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit InvoiceSettingsPage(const PageContext &context, QWidget *parent = nullptr);

    InvoiceSettingsState &state() { return m_state; }
    QWidget *control(const QString &name) const;
    // Shows the current template again (after choosing another one) in the same controls.
    void refresh() override;
    // Stores the template, then closes the screen when it was stored.
    void save();
    void handleBack() override { save(); }
    QString lastError() const { return m_lastError; }
    // The system's printers in a sheet, one tile each; a tap makes that printer the current
    // template's and redraws the screen. What the printer tile opens unless a chooser is set.
    ItemListSheet *choosePrinter();
    // Lets the user pick a printer from the system's list instead; nullopt when cancelled.
    void setPrinterChooser(std::function<std::optional<QString>(QStringList)> chooser)
    {
        m_chooser = std::move(chooser);
    }

    // Lets the user pick the header picture's file; nullopt when cancelled.
    void setHeaderImageChooser(std::function<std::optional<QString>()> chooser)
    {
        m_headerChooser = std::move(chooser);
    }

Q_SIGNALS:
    void headerImageFinished(const QString &error);
    void saveFinished(const QString &error);
    void firmRowFinished(const QString &name, const QString &error);

private:
    void build();
    // A failed store in a snack bar, kept as lastError.
    void reportError(const QString &error);
    QFormLayout *section(QVBoxLayout *column, const QString &title);
    QWidget *buildHeaderImage();
    void finishHeaderImage(const QString &error, const QString &success);

    // The page scope's, kept across a rebuild of the page.
    InvoiceSettingsState &m_state;
    QScrollArea *m_scroll = nullptr;
    QString m_lastError;
    bool m_saving = false;
    std::function<std::optional<QString>(QStringList)> m_chooser;
    std::function<std::optional<QString>()> m_headerChooser;
    bool m_headerBusy = false;
    // What refresh() runs: each control shows the value in force of the template.
    QList<std::function<void()>> m_refreshers;
    // The template's blocks and columns the tiles were built for (a template with others is
    // built again).
    QStringList m_shape;
};

} // namespace kv
