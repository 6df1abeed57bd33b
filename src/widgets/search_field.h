#pragma once

// The small search box of document forms and lists. In numeric mode it holds a document
// number (0 reads "New") and reports the whole part of every change at once; in text mode a
// search button and Enter report the text.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kv {

struct SearchFieldOptions
{
    bool textMode = false;
};

class SearchField : public QWidget
{
    Q_OBJECT

public:
    explicit SearchField(SearchFieldOptions options = {}, QWidget *parent = nullptr);

    // Numeric mode reads it as a whole number, 0 when it is none.
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool isTextMode() const { return m_options.textMode; }

    QLineEdit *entry() const;
    // "New" beside a numeric field holding 0; null in text mode.
    QLabel *newLabel() const { return m_new; }
    QToolButton *searchButton() const { return m_button; }

Q_SIGNALS:
    void searched(const QString &text);

private:
    void showNumber();

    SearchFieldOptions m_options;
    QString m_text;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_line = nullptr;
    QLabel *m_new = nullptr;
    QToolButton *m_button = nullptr;
};

} // namespace kv
