/*
 * Builds the widgets of a page's title bar and returns them in a plain struct, for the caller to
 * place and connect.
 */
#include "widgets/page_title_bar.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

PageTitleBar makePageTitleBar(const QString &title)
{
    PageTitleBar bar;
    // Nothing here has a parent yet; the widgets get one when the layout is installed on a widget.
    bar.layout = new QHBoxLayout;
    bar.back = new QToolButton;
    bar.back->setObjectName(u"back"_s);
    // Right-to-left writing starts on the right, so back takes the forward icon.
    bar.back->setIcon(materialIcon(
        currentProfile().textDirection == Qt::RightToLeft ? IconCode::Forward : IconCode::Back));
    bar.back->setToolTip(Tr {u"گەڕانەوە"_s, u"بازگشت"_s, u"Back"_s});
    bar.back->setAutoRaise(true);
    bar.title = new QLabel(title);
    bar.title->setObjectName(u"title"_s);
    QFont big = bar.title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    bar.title->setFont(big);
    bar.layout->addWidget(bar.back);
    bar.layout->addWidget(bar.title, 1);
    return bar;
}

} // namespace kv
