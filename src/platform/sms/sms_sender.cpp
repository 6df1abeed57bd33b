/*
 * Builds an sms: address and opens it through the desktop, behind one process-wide function that
 * can be replaced.
 */
#include "platform/sms/sms_sender.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kv {

QString smsAddress(const QString &text, const QStringList &numbers)
{
    // Numbers 12 and 34 with the text "a b" give "sms:12,34?body=a%20b". The encoding keeps a "&"
    // or "#" in the text from ending the body.
    QString address = u"sms:"_s + numbers.join(u',');
    if (!text.isEmpty())
        address += u"?body="_s + QString::fromLatin1(QUrl::toPercentEncoding(text));
    return address;
}

std::optional<QString> handSmsToMessagingApp(const QString &text, const QStringList &numbers)
{
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(smsAddress(text, numbers), QUrl::StrictMode);
    if (!url.isValid())
        return u"The message could not be addressed."_s;
    if (!QDesktopServices::openUrl(url))
        return u"No messaging application answers sms: addresses on this system."_s;
    return std::nullopt;
}

namespace {

SmsHandOver &current()
{
    // Created on first use, so it is ready even for callers that run during static initialisation.
    static SmsHandOver handOver = &handSmsToMessagingApp;
    return handOver;
}

} // namespace

const SmsHandOver &smsHandOver()
{
    return current();
}

void setSmsHandOver(SmsHandOver handOver)
{
    current() = handOver ? std::move(handOver) : SmsHandOver(&handSmsToMessagingApp);
}

} // namespace kv
