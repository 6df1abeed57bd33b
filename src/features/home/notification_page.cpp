/*
 * Shows a single notification as a page: a bar with a back button and a heading, then the title,
 * body and payload below each other. The texts are set once in the constructor, and the back
 * button leaves through the router of the context.
 */
#include "features/home/notification_page.h"

#include "core/language_profile.h"
#include "core/texts.h"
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
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton;
    back->setObjectName(u"back"_s);
    back->setIcon(namedIcon(u"go-previous"_s));
    back->setAutoRaise(true);
    // The pointer is copied out because the context is only a reference and may be gone when the
    // button is clicked. Without a router the click does nothing.
    Router *router = context.router;
    connect(back, &QToolButton::clicked, this, [router] {
        if (router)
            router->pop();
    });
    auto *heading = new QLabel(Tr {u"ئاگادارکردنەوە"_s, u"اعلان"_s, u"Notification"_s});
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    heading->setFont(big);
    bar->addWidget(back);
    bar->addWidget(heading, 1);
    layout->addLayout(bar);

    // Adds one selectable line; the order of the calls is the order on the page. Markup in a value
    // is shown as written.
    const auto text = [layout](const QString &name, const QString &value, bool bold) {
        auto *label = new QLabel(value);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // A hidden label takes no room in the layout, so an empty part leaves no gap.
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
