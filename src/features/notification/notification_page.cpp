/*
 * Shows a received notification as three labels, stacked in the order title, body, payload, inside
 * the common page frame. The constructor does all the work: it renames the frame's own title label
 * first, then adds its labels through one local helper and hands the finished widget to setBody.
 */
#include "features/notification/notification_page.h"

#include "core/texts.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

NotificationPage::NotificationPage(const PageContext &context, const QString &title,
                                   const QString &body, const QString &payload, QWidget *parent)
    : FeaturePage(context, u"notificationPage"_s,
                  Tr {u"ئاگادارکردنەوە"_s, u"اعلان"_s, u"Notification"_s}, parent)
{
    // "title" names the notice's own title below.
    titleBar()->findChild<QLabel *>(u"title"_s)->setObjectName(u"heading"_s);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    const auto text = [layout](const QString &name, const QString &value, bool bold) {
        auto *label = new QLabel(value);
        label->setObjectName(name);
        // The text is shown literally, so markup inside a notification appears as characters and
        // is not rendered.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // An empty value hides its label but still creates it, so a lookup by object name finds
        // it.
        label->setVisible(!value.isEmpty());
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        layout->addWidget(label);
    };
    text(u"title"_s, title, true);
    text(u"body"_s, body, false);
    text(u"payload"_s, payload, false);
    layout->addStretch();
    setBody(content);
}

} // namespace kv
