#include "features/pending_page.h"

#include "core/texts.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

PendingPage::PendingPage(const PageContext &context, const QString &title, QWidget *parent)
    : FeaturePage(context, u"pendingPage"_s, title, parent)
{
    build();
}

PendingPage::PendingPage(const QString &title, QWidget *parent)
    : FeaturePage(PageContext {}, u"pendingPage"_s, title, parent)
{
    if (auto *back = titleBar()->findChild<QToolButton *>(u"back"_s))
        back->hide();
    build();
}

void PendingPage::build()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *note = new QLabel(Tr {u"ئەم بەشە لە وەشانێکی داهاتوودا دێت."_s,
                                u"این بخش در نسخه‌ای بعدی می‌آید."_s,
                                u"This part comes in a later version."_s});
    note->setObjectName(u"note"_s);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addStretch();
    layout->addWidget(note);
    layout->addStretch();
    setBody(body);
}

} // namespace kv
