#pragma once

#include <QMetaType>
#include <QString>

namespace kv {

// What the user did on a notification. The silent kinds run without showing anything.
enum class NotificationActionType { Default, SilentAction, SilentBackgroundAction };

// The action the notification facility hands over: its kind and the notification's content.
struct ReceivedAction
{
    NotificationActionType actionType = NotificationActionType::Default;
    QString channelKey;
    QString title;
    QString body;
    QString payload;
    bool operator==(const ReceivedAction &) const = default;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::ReceivedAction)
