#pragma once

// Text messages: this program hands a message to the system's messaging application, which
// delivers it. One call, a text and phone numbers; the answer is done or the platform's error.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

// Nothing when the message was handed over, else the platform's reason.
using SmsHandOver
    = std::function<std::optional<QString>(const QString &text, const QStringList &numbers)>;

// The "sms:" address (RFC 5724) of the message: the numbers separated by commas and the text as
// the body.
QString smsAddress(const QString &text, const QStringList &numbers);

// Opens the address through the desktop services; the error when nothing answers it.
std::optional<QString> handSmsToMessagingApp(const QString &text, const QStringList &numbers);

// The process's way out: the messaging application, unless another is set (a recording one).
const SmsHandOver &smsHandOver();
// Sets it; an empty one puts the messaging application back.
void setSmsHandOver(SmsHandOver handOver);

} // namespace kv
