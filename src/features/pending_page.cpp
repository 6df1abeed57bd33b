/*
 * Fills a page with a centred heading and a translated note in place of a real screen. Both
 * constructors give the frame an empty title and pass the name to build(), so it appears once, as
 * the heading in the body.
 */
#include "features/pending_page.h"

#include "core/texts.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

PendingPage::PendingPage(const PageContext &context, const QString &title, QWidget *parent)
    : FeaturePage(context, u"pendingPage"_s, QString(), parent)
{
    build(title);
}

PendingPage::PendingPage(const QString &title, QWidget *parent)
    : FeaturePage(PageContext {}, u"pendingPage"_s, QString(), parent)
{
    // As a pane it has only an empty context, with no route behind it for a back control to use.
    titleBar()->hide();
    build(title);
}

void PendingPage::build(const QString &title)
{
    // The name stands over the note, in the middle: a route's name reads left to right
    // whatever the profile's direction.
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *heading = new QLabel(title);
    // Keeps a name that contains markup characters readable as written.
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(u"heading"_s);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(Tr {u"ئەم بەشە لە وەشانێکی داهاتوودا دێت."_s,
                                u"این بخش در نسخه‌ای بعدی می‌آید."_s,
                                u"This part comes in a later version."_s});
    note->setObjectName(u"note"_s);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // This stretch and the one after the note share the spare height, which keeps both labels in
    // the vertical middle.
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
    setBody(body);
}

} // namespace kv
