/*
 * Builds either a numeric or a text search box, fixed at construction, and creates only the
 * widgets of that mode; the pointers of the other mode stay null. The current value lives in
 * m_text, which typing and setText both update. Only user actions emit searched.
 */
#include "widgets/search_field.h"

#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/amount_line_edit.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
qint64 wholeNumberOf(const QString &text)
{
    // Truncation goes toward zero, so a parsed -3.9 becomes -3. Unparsable text, infinity and NaN
    // give 0, as a non-finite double has no defined conversion to qint64.
    const std::optional<double> v = parseDecimalText(text);
    return v && std::isfinite(*v) ? qint64(std::trunc(*v)) : 0;
}
} // namespace

SearchField::SearchField(SearchFieldOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(u"searchField"_s);
    setFixedHeight(currentProfile().editionCode == u"fa"_s ? 48 : 58);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (!m_options.textMode) {
        m_new = new QLabel(Tr {u"نوێ"_s, u"جدید"_s, u"New"_s});
        m_new->setObjectName(u"newLabel"_s);
        // A plain entry: the whole part of what is typed counts, "12.7" gives 12.
        m_number = new QLineEdit;
        m_number->setLayoutDirection(Qt::LeftToRight);
        m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_number->setObjectName(u"searchid"_s);
        m_new->setBuddy(m_number);
        row->addWidget(m_new);
        row->addWidget(m_number, 1);
        // The field is not rewritten during typing: "12.7" stays visible while m_text and the
        // signal carry 12.
        connect(m_number, &QLineEdit::textEdited, this, [this] {
            m_text = QString::number(wholeNumberOf(m_number->text()));
            m_new->setVisible(m_text == u"0"_s);
            Q_EMIT searched(m_text);
        });
        showNumber();
        return;
    }
    m_line = new QLineEdit;
    m_line->setObjectName(u"searchText"_s);
    m_line->setFrame(false);
    QFont large = m_line->font();
    // Scales the default size by 18/14, so 14 points become 18.
    large.setPointSizeF(large.pointSizeF() * 18.0 / 14.0);
    m_line->setFont(large);
    m_button = new QToolButton;
    m_button->setObjectName(u"searchButton"_s);
    m_button->setIcon(namedIcon(u"edit-find"_s));
    m_button->setAccessibleName(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    row->addWidget(m_line, 1);
    row->addWidget(m_button);
    const auto report = [this] {
        m_text = m_line->text();
        Q_EMIT searched(m_text);
    };
    connect(m_button, &QToolButton::clicked, this, report);
    connect(m_line, &QLineEdit::returnPressed, this, report);
    // Keeps text() current between reports without starting a search.
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString &t) { m_text = t; });
}

QLineEdit *SearchField::entry() const
{
    // Exactly one of the two exists, so the null test also tells the mode.
    return m_number ? m_number : m_line;
}

void SearchField::setText(const QString &text)
{
    if (m_options.textMode) {
        m_text = text;
        m_line->setText(text);
        return;
    }
    // m_text holds the plain digits of QString::number; profileDigits is applied only to what is
    // displayed.
    m_text = QString::number(wholeNumberOf(text));
    showNumber();
}

void SearchField::showNumber()
{
    const qint64 n = wholeNumberOf(m_text);
    m_number->setText(profileDigits(QString::number(n)));
    m_new->setVisible(n == 0);
}

} // namespace kv
