#pragma once

#include "widgets/button_row.h"

#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace kv {

// The search field at the top of list screens. Reports what to search; searches nothing.
class SearchAppBar : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        // A back arrow in place of the search icon: `backRequested`, or with nobody listening
        // the dialog it stands in is closed.
        bool showBack = false;
        bool showSearchButton = true;
    };

    explicit SearchAppBar(QWidget *parent = nullptr);

    Options options() const { return m_options; }
    void setOptions(const Options &options);
    // A further action at the end of the bar; the bar takes it over.
    void addTrailingWidget(QWidget *widget);

    QLineEdit *field() const { return m_field; }
    QToolButton *leadingButton() const { return m_leading; }
    QToolButton *searchButton() const { return m_search; }
    QToolButton *qrButton() const { return m_qr; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    // Enter, the search button, a scanned code, or the clear button (with "").
    void searchRequested(const QString &text);
    // Every edit of the text.
    void textEdited(const QString &text);
    void backRequested();

private:
    void scan();
    void goBack();

    Options m_options;
    QHBoxLayout *m_row;
    QLineEdit *m_field;
    QToolButton *m_leading;
    QToolButton *m_search;
    QToolButton *m_qr;
    QToolButton *m_clear;
};

} // namespace kv
