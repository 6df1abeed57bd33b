#include "features/notification/notification_page.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/page_title_bar.h"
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
    const PageTitleBar bar
        = makePageTitleBar(Tr {u"ئاگادارکردنەوە"_s, u"اعلان"_s, u"Notification"_s});
    // "title" names the notice's own title below.
    bar.title->setObjectName(u"heading"_s);
    Router *router = context.router;
    connect(bar.back, &QToolButton::clicked, this, [router] {
        if (router)
            router->pop();
    });
    layout->addLayout(bar.layout);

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
