#include "features/notification/notification_page.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "features/page_title.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

NotificationPage::NotificationPage(const PageContext &context, const QString &title,
                                   const QString &body, const QString &payload, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"notificationPage"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    Router *router = context.router;
    QWidget *bar = pageTitleBar(Tr {u"ئاگادارکردنەوە"_s, u"اعلان"_s, u"Notification"_s}, [router] {
        if (router)
            router->pop();
    });
    // "title" names the notice's own title below.
    bar->findChild<QLabel *>(u"title"_s)->setObjectName(u"heading"_s);
    layout->addWidget(bar);

    const auto text = [layout](const QString &name, const QString &value, bool bold) {
        auto *label = new QLabel(value);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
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
}

} // namespace kv
