#pragma once

// What the invoice print settings screen edits, without a widget: the current print template
// (changed in memory at once), the firm's name and phone (server rows), and the storing of the
// template: always on this device, on the server too for a manager while remote print settings
// are on.

#include "features/settings/settings_state.h"
#include "models/invoice_print_settings.h"
#include "widgets/print_assets.h"

#include <QImage>

namespace kv {

// The picture printed at the top of invoices for this run (printAssets()): loaded after
// sign-in, replaced or removed on the print settings screen. Null when there is none.
inline const QImage &invoiceHeaderImage()
{
    return printAssets().header;
}
// Whether the picture was looked for on the server this run (found or not).
inline bool &invoiceHeaderLookedUp()
{
    return printAssets().headerLookedUp;
}

class InvoiceSettingsState
{
public:
    InvoiceSettingsState(std::shared_ptr<AppSettings> settings, AppRoles role,
                         SettingsState::RowWriter writer = {});

    bool isManager() const { return m_rows.isManager(); }
    SettingsState &rows() { return m_rows; }

    InvoicePrintSettings &current() const { return currentPrintTemplate(); }
    // The names of the four templates, and the one being edited.
    static QStringList templateNames();
    QString editedTemplateName() const;
    // Makes the template of that name the one printed with and edited.
    void chooseTemplate(const QString &name);

    static QStringList pageSizeNames();
    // "a5" gives a5, "a4" a4, "roll57" roll57, anything else roll8cm.
    void choosePageSize(const QString &name);
    // The system's printers; a manager's pick (or the empty name) becomes the template's.
    static QStringList printerNames();
    bool setPrinter(const QString &name);
    bool setPrinterLabel(const QString &label);

    bool remoteOn() const;
    QString setRemoteOn(bool on);

    // Stores the current template through savePrintSettings: the local preference of its key
    // always, the server row of that name when remote print settings are on and the user is a
    // manager, waiting for the server's answer. The empty text when the local copy was
    // written, else the message to show; a server that did not take the copy leaves its
    // message in serverNote (the copy stays marked to be sent again).
    QCoro::Task<QString> save();
    // The message of the last save's server refusal, empty when none.
    QString serverNote() const { return m_serverNote; }

    // Stores the picked picture on the server as the firm's "invoiceheader" media file and
    // makes it the header once the server holds it. The empty text on success, else the
    // message (the header stays as it was).
    QCoro::Task<QString> uploadHeader(QString path);
    // Removes the server's header file (this run's record, else the one of that name found
    // among the firm's media files); the header is cleared only when the server removed it.
    QCoro::Task<QString> removeHeader();

private:
    std::shared_ptr<AppSettings> m_settings;
    SettingsState m_rows;
    SettingsState::RowWriter m_writer;
    QString m_serverNote;
};

} // namespace kv
