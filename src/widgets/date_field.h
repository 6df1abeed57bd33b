#pragma once

#include "core/date_time.h"
#include "models/enums.h"

#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace kv {

// The date entry of the document and filter forms. Persian edition: a Jalali text entry
// masked "####/##/##" with a calendar button; other editions: a standard date picker field.
// Shows the profile's digits and takes Latin, Persian and Arabic-Indic ones. Keeps each typed
// (at midnight) or picked date and reports it through `valueCommitted`.
class MaskedDateField : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit MaskedDateField(QWidget *parent = nullptr);

    // Shown before the entry; the Persian edition shows none when empty, the others "Date".
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    // The form name of the entry, "date" unless set.
    QString name() const { return objectName(); }
    void setName(const QString &name);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    std::optional<DateTime> value() const { return m_value; }
    // The owner's value: shown at once, dropping what the user typed.
    void setValue(std::optional<DateTime> value);

    // Empty is valid; any other text must be a real Jalali date. Shows the error text.
    bool validate();
    QString errorText() const;

    QLineEdit *entry() const { return m_entry; }
    QToolButton *calendarButton() const { return m_calendarButton; }
    bool isJalali() const { return m_isJalali; }

    // "####/##/##" over Latin digits, whatever script they were typed in: drops other
    // characters, inserts the separators.
    static QString applyDateMask(const QString &text);

Q_SIGNALS:
    void valueCommitted(kv::DateTime date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshText();
    void onFocusLost();
    void openPicker();
    void commit(const DateTime &date);
    void updateOrientation();

    QString m_label;
    bool m_isJalali = false;
    bool m_readOnly = false;
    std::optional<DateTime> m_value;
    QBoxLayout *m_row = nullptr;
    QLabel *m_caption = nullptr;
    QFrame *m_box = nullptr;
    QLineEdit *m_entry = nullptr;
    QToolButton *m_calendarButton = nullptr;
    QLabel *m_error = nullptr;
};

struct DateTimePickerConfig
{
    DateTimeSelectionType mode = DateTimeSelectionType::date;
    std::optional<DateTime> minimum; // defaultMinimumDate() when absent
    std::optional<DateTime> initialValue;
    std::function<std::optional<QString>(const QString &text)> validator;
    QString label;

    bool operator==(const DateTimePickerConfig &other) const
    {
        return mode == other.mode && minimum == other.minimum && initialValue == other.initialValue
            && label == other.label;
    }
};

// 1 January of the year -200.
DateTime defaultMinimumDate();

// "InitialDate is smaller than Minimum date" when the initial value lies before the minimum:
// by time of day in time mode, by calendar date in date mode.
std::optional<QString> checkDateTimePickerConfig(const DateTimePickerConfig &config);

// The tappable date or time field of the event form: shows its value in the profile's digits,
// opens the standard date or time picker, reports each pick through `valueCommitted`.
class DateTimePickerField : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateTimePickerField(QWidget *parent = nullptr);

    // The first configuration sets the value. Later ones are the owner's rebuild: they start
    // again from the new configuration when the value moved off the previous initial value or
    // the minimum changed, and keep the value otherwise.
    void setConfig(const DateTimePickerConfig &config);
    const DateTimePickerConfig &config() const { return m_config; }

    std::optional<DateTime> value() const { return m_value; }
    // The owner's value, shown at once (a form that kept another value than the one picked).
    void setValue(std::optional<DateTime> value);
    DateTime minimum() const { return m_minimum; }
    // The configuration error, when the initial value was refused.
    QString configError() const { return m_configError; }

    std::optional<QString> validate() const;
    // The form's save: hands the current value to `saved`.
    void save();

    void openPicker();

Q_SIGNALS:
    void valueCommitted(kv::DateTime value);
    void saved(std::optional<kv::DateTime> value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initialise(const DateTimePickerConfig &config);
    QString textOf(const std::optional<DateTime> &value) const;

    DateTimePickerConfig m_config;
    bool m_configured = false;
    DateTime m_minimum;
    std::optional<DateTime> m_value;
    QString m_configError;
};

} // namespace kv
