/*
 * Lays out one row with a leading button, a text field, and search, scan and clear buttons, and
 * turns their use into signals. The child widgets are created once in the constructor; setOptions
 * later changes only the leading icon and the visibility of the search button. Click handlers read
 * the current options and text when they run, so nothing is reconnected after a change.
 */
#include "widgets/search_app_bar.h"

#include "widgets/code_scanner_page.h"
#include "widgets/icons.h"
#include "widgets/text_entry_dialog.h"
#include "widgets/wide_layout.h"
#include "widgets/widget_style.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStandardPaths>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

// ---- SearchAppBar ----

SearchAppBar::SearchAppBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"searchAppBar"_s);
    setStyleSheet(u"#searchAppBar{border:1px solid black;border-radius:10px;}"
                  "QLineEdit{border:none;background:transparent;}"_s);
    setMinimumHeight(45);
    setMaximumHeight(500);
    setFocusPolicy(Qt::NoFocus);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 2, 6, 2);
    const auto iconButton = [this](char32_t code) {
        auto *b = new QToolButton(this);
        b->setIcon(materialIcon(code));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_leading = iconButton(IconCode::Search);
    m_row->addWidget(m_leading);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(searchText());
    m_row->addWidget(m_field, 1);
    m_search = iconButton(IconCode::Search);
    m_row->addWidget(m_search);
    m_qr = iconButton(IconCode::QrScanner);
    m_clear = iconButton(IconCode::Clear);
    m_row->addWidget(m_qr);
    m_row->addWidget(m_clear);

    connect(m_leading, &QToolButton::clicked, this, [this] {
        if (m_options.showBack)
            goBack();
    });
    connect(m_search, &QToolButton::clicked, this,
            [this] { Q_EMIT searchRequested(m_field->text()); });
    // textEdited fires for typing by the user only, so the setText in scan and the clear below do
    // not come back as edits.
    connect(m_field, &QLineEdit::textEdited, this, &SearchAppBar::textEdited);
    // The search goes out first; focus is then taken from whichever widget holds it by that time,
    // which a listener may have changed.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        Q_EMIT searchRequested(m_field->text());
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        Q_EMIT searchRequested(QString());
    });
    connect(m_qr, &QToolButton::clicked, this, &SearchAppBar::scan);
    // Has to follow the creation of the buttons, since setOptions dereferences m_leading and
    // m_search.
    setOptions(m_options);
}

void SearchAppBar::setOptions(const Options &options)
{
    m_options = options;
    m_leading->setIcon(materialIcon(options.showBack ? IconCode::Back : IconCode::Search));
    m_search->setVisible(options.showSearchButton);
}

void SearchAppBar::addTrailingWidget(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget);
}

void SearchAppBar::goBack()
{
    // Tested at each click, so connecting or disconnecting a listener later changes the outcome.
    if (isSignalConnected(QMetaMethod::fromSignal(&SearchAppBar::backRequested))) {
        Q_EMIT backRequested();
        return;
    }
    // Closes the current route (a dialog) when there is one to close.
    if (auto *dialog = qobject_cast<QDialog *>(window()); dialog && dialog->parentWidget())
        dialog->reject();
}

void SearchAppBar::scan()
{
    // The scan result arrives later, when the bar may already be destroyed; the guarded pointer is
    // null then.
    QPointer<SearchAppBar> self(this);
    QCoro::connect(openQrScanPage(this), this, [self](const std::optional<QString> &code) {
        if (!self)
            return;
        // A result without a code empties the field and requests no search.
        self->m_field->setText(code.value_or(QString()));
        if (code)
            Q_EMIT self->searchRequested(*code);
    });
}

} // namespace kv
