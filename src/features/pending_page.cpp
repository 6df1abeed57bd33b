#include "features/pending_page.h"

#include "core/language_profile.h"
#include "core/texts.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

PendingPage::PendingPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(u"pendingPage"_s);
    setLayoutDirection(currentProfile().textDirection);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(u"title"_s);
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
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
}

} // namespace kv
