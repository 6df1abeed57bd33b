#include "features/history/history_list.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "models/user.h"
#include "widgets/icons.h"
#include "widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

DocumentCardFacts documentCardFacts(const Trans &line)
{
    // A value that is not a number is not above 0.
    const auto above = [](double v) { return v > 0; };
    DocumentCardFacts facts;
    facts.kind = transTypeName(line.type);
    facts.number = u"#"_s + QString::number(line.idRef != 0 ? line.idRef : line.id);
    facts.date = formatDateTime(line.date);
    facts.account = line.account.name;
    facts.debtor = !above(line.creditor)
        && (above(line.debtor) || (!above(line.creditorReserved) && above(line.debtorReserved)));
    for (double v : {line.creditor, line.debtor, line.creditorReserved, line.debtorReserved})
        if (above(v)) {
            facts.amount = v;
            break;
        }
    return facts;
}

bool documentCardMayEdit(const Trans &line, const UserAccess &access, qint64 userId)
{
    if (access.holds(line.type, Act::Update))
        return true;
    const bool own = userId != 0 && line.ownerRef == userId;
    return own && access.holds(line.type, Act::UpdateOwner);
}

bool documentCardMayDelete(const Trans &line, const UserAccess &access, qint64 userId)
{
    if (!access.hasAccess)
        return false;
    if (access.hasAccess(line.type, Act::Delete))
        return true;
    const bool own = userId != 0 && line.ownerRef == userId;
    return own && access.hasAccess(line.type, Act::DeleteOwner);
}

bool documentCardMayEdit(const Trans &line, const UserAccess &access)
{
    return documentCardMayEdit(line, access, currentUser().id);
}

bool documentCardMayDelete(const Trans &line, const UserAccess &access)
{
    return documentCardMayDelete(line, access, currentUser().id);
}

bool documentCardMayView(const Trans &line)
{
    return isTradeKind(line.type);
}

// ---- Model ----

int DocumentLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DocumentLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Trans &line = m_lines.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const DocumentCardFacts f = documentCardFacts(line);
        return QStringList {f.kind, f.number, f.account, formatAmount(f.amount)}.join(u' ');
    }
    if (role == Qt::UserRole)
        return QVariant::fromValue(line.id);
    return {};
}

void DocumentLinesModel::setLines(const QList<Trans> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

void DocumentLinesModel::appendLines(const QList<Trans> &lines)
{
    if (lines.isEmpty())
        return;
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + lines.size() - 1));
    m_lines += lines;
    endInsertRows();
}

// ---- Card ----

int DocumentListCard::cardHeight(const QFontMetrics &metrics)
{
    return metrics.height() * 5 + 40;
}

QSize DocumentListCard::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width() > 0 ? option.rect.width() : 320, cardHeight(option.fontMetrics)};
}

void DocumentListCard::paint(QPainter *p, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DocumentLinesModel *>(index.model());
    if (!model || index.row() >= model->lines().size())
        return;
    const DocumentCardFacts f = documentCardFacts(model->lines().at(index.row()));
    const QPalette &pal = option.palette;
    const QColor side = f.debtor ? colourRoles().negative : pal.color(QPalette::Highlight);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(6, 4, -6, -4);
    p->setPen(QPen(option.state & QStyle::State_Selected ? side : pal.color(QPalette::Mid), 1));
    p->setBrush(pal.color(QPalette::Base));
    p->drawRoundedRect(card, 10, 10);

    const bool rtl = option.direction == Qt::RightToLeft;
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment trail = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    const int line = option.fontMetrics.height();
    QRect row = card.adjusted(12, 8, -12, 0);
    row.setHeight(line + 8);

    // Header: the kind in a tinted box with the number; the date at the other end.
    QColor tint = pal.color(QPalette::Highlight);
    tint.setAlpha(40);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(row, 6, 6);
    p->setPen(pal.color(QPalette::Text));
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->drawText(row.adjusted(8, 0, -8, 0), lead | Qt::AlignVCenter,
                f.kind + u"  "_s + toLocalDigits(currentProfile(), f.number));
    p->setFont(option.font);
    p->drawText(row.adjusted(8, 0, -8, 0), trail | Qt::AlignVCenter,
                toLocalDigits(currentProfile(), f.date));

    // The account with the side's sign.
    row.translate(0, line + 14);
    p->setPen(QPen(side, 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(row, 6, 6);
    p->setPen(pal.color(QPalette::Text));
    const QString account = option.fontMetrics.elidedText(f.account, Qt::ElideRight,
                                                          row.width() - 48);
    p->drawText(row.adjusted(8, 0, -32, 0), lead | Qt::AlignVCenter, account);
    p->setPen(side);
    p->setFont(bold);
    p->drawText(row.adjusted(8, 0, -8, 0), trail | Qt::AlignVCenter, f.debtor ? u"-"_s : u"+"_s);

    // The amount and its side.
    row.translate(0, line + 14);
    const Tr amountTitle {u"بڕ"_s, u"مبلغ"_s, u"Amount"_s};
    const Tr sideTitle = f.debtor ? Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}
                                  : Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s};
    p->setFont(option.font);
    p->setPen(pal.color(QPalette::PlaceholderText));
    p->drawText(row, lead | Qt::AlignVCenter, amountTitle.str());
    p->setPen(side);
    p->setFont(bold);
    const int titleWidth = option.fontMetrics.horizontalAdvance(amountTitle.str()) + 12;
    p->drawText(rtl ? row.adjusted(0, 0, -titleWidth, 0) : row.adjusted(titleWidth, 0, 0, 0),
                lead | Qt::AlignVCenter, toLocalDigits(currentProfile(), formatAmount(f.amount)));
    p->drawText(row, trail | Qt::AlignVCenter, sideTitle.str());
    p->restore();
}

// ---- View ----

DocumentLinesView::DocumentLinesView(UserAccess access, QWidget *parent)
    : QWidget(parent)
    , m_access(std::move(access))
    , m_model(new DocumentLinesModel(this))
{
    auto *stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView;
    m_list->setObjectName(u"documentLines"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DocumentListCard(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    stack->addWidget(m_list, 0, 0);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        if (const Trans *line = lineAt(index); line && documentCardMayEdit(*line, m_access))
            Q_EMIT editRequested(*line);
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == m_list->verticalScrollBar()->maximum())
            Q_EMIT endReached();
    });
}

const Trans *DocumentLinesView::lineAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->lines().size())
        return nullptr;
    return &m_model->lines().at(index.row());
}

void DocumentLinesView::offerActions(const QModelIndex &index, const QPoint &at)
{
    const Trans *found = lineAt(index);
    if (!found)
        return;
    const Trans line = *found;
    QMenu menu(this);
    if (documentCardMayEdit(line, m_access))
        connect(menu.addAction(namedIcon(u"document-edit"_s),
                               Tr {u"دەستکاری"_s, u"ویرایش"_s, u"Edit"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT editRequested(line); });
    if (documentCardMayView(line))
        connect(menu.addAction(namedIcon(u"document-preview"_s),
                               Tr {u"نیشاندان"_s, u"نمایش"_s, u"View"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT viewRequested(line); });
    connect(menu.addAction(namedIcon(u"document-print"_s), Tr {u"چاپکردن"_s, u"چاپ"_s, u"Print"_s}),
            &QAction::triggered, this, [this, line] { Q_EMIT printRequested(line); });
    if (documentCardMayDelete(line, m_access))
        connect(menu.addAction(namedIcon(u"edit-delete"_s),
                               Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s}),
                &QAction::triggered, this, [this, line] { Q_EMIT deleteRequested(line); });
    if (!menu.isEmpty())
        menu.exec(at);
}

bool DocumentLinesView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            if (const Trans *line = lineAt(m_list->currentIndex());
                line && documentCardMayDelete(*line, m_access))
                Q_EMIT deleteRequested(*line);
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        offerActions(m_list->indexAt(menu->pos()), menu->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
