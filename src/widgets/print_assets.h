#pragma once

// What invoice and report printing needs besides its templates, loaded once per sign-in: the
// print fonts of the language profile, the firm's logo, the optional invoice header picture,
// and the four print settings sets. A changed set is stored here too: always on this device,
// and as the firm's server row while remote print settings are on.

#include "models/api_result.h"
#include "models/invoice_print_settings.h"
#include "models/user.h"

#include <QCoroTask>
#include <QFont>
#include <QImage>
#include <functional>

namespace kv {

class AppSettings;
class LanguageProfile;

// The process-wide print assets; they keep their values until the next sign-in loads them
// again, except the header, which the invoice settings screen replaces or removes at once.
struct PrintAssets
{
    QString fontPath; // the font file both print fonts come from
    QFont regularFont;
    QFont boldFont;
    QImage logo; // ready for printing: the server's logo, else the bundled one
    QImage header; // the header as shown on screen; null when there is none
    QImage headerPrint; // the same header prepared for printing; null when there is none
    bool headerLookedUp = false; // whether the server's header was asked for this run
};
PrintAssets &printAssets();

// The asset logo printed when the server has none.
inline constexpr char16_t fallbackLogoAsset[] = u"assets/Logo.png";

// The font file of a profile's print font on this system. The profiles name fonts we do not
// ship ("assets/fonts/" + fontFile + ".ttf"): a bundled file of that name comes first, then
// the installed Noto file of that name, then the installed Noto Sans Arabic that the
// interface uses. Empty when none of them is there.
QString printFontFile(const LanguageProfile &profile);

// A picture prepared for printing: its transparent parts on white paper, in a format every
// paint device takes. A null picture stays null.
QImage printImageOf(const QImage &image);

// Makes the picture the invoice header, on screen and in print at once; a null one removes it.
void setInvoiceHeader(const QImage &image);

// Fills one set: from the server's text when remote print settings are on and the text is
// not empty and the local copy is not one the server has yet to take, else from the local
// preference under the set's template name; keys that are
// missing keep their values. What was applied is written to the local preference, so the
// local copy follows the server. A server text that is not a JSON object leaves the set as
// it is and is logged.
void loadPrintSettings(InvoicePrintSettings &set, bool remoteOn, const QString &serverText,
                       AppSettings &settings);
// The four sets in template order, each with its server row (serverSettings()), under the
// preference "invoiceRemoteSettingOnOff" (default true); the first becomes the current set.
void loadPrintSettings(AppSettings &settings);

// Run after sign-in without waiting: the print fonts, the four print settings sets (the first
// current), then the logo and the header from the server address side by side. A logo that
// cannot be loaded keeps the one held, else the asset logo; a header that cannot be loaded
// leaves none. Nothing is shown to the user. The settings are read before the first wait only.
QCoro::Task<void> loadPrintFontsAndLogo(AppSettings &settings);

struct PrintSettingsSave
{
    // Whether the firm's server row may be written at all (the screen allows it to managers).
    bool serverCopy = true;
    // How the server row is written; unset: SettingRepository's update.
    std::function<QCoro::Task<ApiResult<Setting>>(Setting)> writer;
};

// What a save of a set came to: whether the local copy was written, and why the server's
// copy was not (empty when it was, or when none was to be sent).
struct PrintSettingsSaved
{
    bool local = false;
    QString serverError;
};

// Stores one set: always as the local preference of its template name, then, when
// "invoiceRemoteSettingOnOff" is on and a server copy is allowed, as the server row of that
// name (sync flag NON), waiting for the answer. Until the server has taken it the local copy
// is marked as not yet on the server (printSettingsPendingKey): the next sign-in keeps it
// over the server's older text and sends it again.
QCoro::Task<PrintSettingsSaved> savePrintSettings(AppSettings &settings,
                                                  InvoicePrintSettings set,
                                                  PrintSettingsSave options = PrintSettingsSave());
// The preference that marks a set's local copy as not yet on the server.
QString printSettingsPendingKey(ServerSettingKeys templateKey);
// Sends every set whose local copy the server does not have yet; the mark goes when it took it.
QCoro::Task<void> sendPendingPrintSettings(AppSettings &settings,
                                           PrintSettingsSave options = PrintSettingsSave());

} // namespace kv
