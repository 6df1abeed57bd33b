/*
 * Reduces journal lines to the few values a card shows, keeps the lines in a flat list model, and
 * paints each one as a rounded card with three rows. The delegate doesn't go through data(): it
 * takes the line straight from the model, so a view using it needs DocumentLinesModel as its
 * direct model. Both the painted card and the model's text come from documentCardFacts, which
 * keeps the number and amount the same in each.
 */
#include "widgets/document_list_card.h"

#include "core/date_format.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "widgets/widget_style.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace kv {

// Creditor 0 and debtor 50 give the debtor side with 50; creditor 20 and debtor 50 give the
// creditor side with 20. A line with nothing above 0 falls to the creditor side with amount 0.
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
    // This order matches the debtor test above, so the amount found belongs to the side chosen.
    // With only creditorReserved 30 and debtorReserved 70 set, the side is creditor and the amount
    // 30.
    for (double v : {line.creditor, line.debtor, line.creditorReserved, line.debtorReserved})
        if (above(v)) {
            facts.amount = v;
            break;
        }
    return facts;
}

// ---- Model ----

int DocumentLinesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a line, and lines have no children.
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
    // An empty list would announce a last row before the first, which beginInsertRows doesn't
    // allow. With 20 lines held and 5 added, the rows announced are 20 to 24.
    if (lines.isEmpty())
        return;
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + lines.size() - 1));
    m_lines += lines;
    endInsertRows();
}

// ---- Card ----

int DocumentListCard::cardHeight(const QFontMetrics &metrics)
{
    // Must leave room for paint()'s fixed steps. At a line height of 16 this gives 120, so the
    // card is 112 high after its outer gaps, and its third row ends 92 below the card's top.
    return metrics.height() * 5 + 40;
}

QSize DocumentListCard::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width falls back to 320 while the view has given no rectangle.
    return {option.rect.width() > 0 ? option.rect.width() : 320, cardHeight(option.fontMetrics)};
}

void DocumentListCard::paint(QPainter *p, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The cast gives null for a proxy model, and then nothing is painted.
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
    // AlignAbsolute keeps Qt from mirroring left and right itself, which would undo the swap made
    // here for right-to-left.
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
    // The text box is 40 narrower than the row, with 32 of it kept for the sign; eliding at 48
    // leaves a little slack.
    const QString account
        = option.fontMetrics.elidedText(f.account, Qt::ElideRight, row.width() - 48);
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
    // Measured in the plain font because the title is drawn in it; the bold amount starts past
    // this width on the leading side.
    const int titleWidth = option.fontMetrics.horizontalAdvance(amountTitle.str()) + 12;
    p->drawText(rtl ? row.adjusted(0, 0, -titleWidth, 0) : row.adjusted(titleWidth, 0, 0, 0),
                lead | Qt::AlignVCenter, toLocalDigits(currentProfile(), formatAmount(f.amount)));
    p->drawText(row, trail | Qt::AlignVCenter, sideTitle.str());
    p->restore();
}

} // namespace kv
