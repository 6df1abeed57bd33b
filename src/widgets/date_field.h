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
// Reports each typed (at midnight) or picked date through `changed`.
class MaskedDateField : public QFrame
{
    Q_OBJECT

public:
    explicit MaskedDateField(std::optional<QString> label = std::nullopt,
                             std::optional<QString> name = std::nullopt, bool readOnly = false,
                             std::optional<DateTime> value = std::nullopt,
                             QWidget *parent = nullptr);

    QString name() const { return m_name; }
    std::optional<DateTime> value() const { return m_value; }
    // The owner's rebuild: shows the value again, dropping what the user typed.
    void setValue(std::optional<DateTime> value);

    // Empty is valid; any other text must be a real Jalali date. Shows the error text.
    bool validate();
    QString errorText() const;

    QLineEdit *entry() const { return m_entry; }
    QToolButton *calendarButton() const { return m_calendarButton; }
    bool isJalali() const { return m_isJalali; }

    // "####/##/##" over Latin digits: drops other characters, inserts the separators.
    static QString applyDateMask(const QString &text);

Q_SIGNALS:
    void changed(kv::DateTime date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshText();
    void onFocusLost();
    void openPicker();
    void updateOrientation();

    QString m_name;
    bool m_isJalali = false;
    bool m_readOnly = false;
    bool m_hasLabel = false;
    std::optional<DateTime> m_value;
    QBoxLayout *m_row = nullptr;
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

// The tappable date or time field of the event form: shows its value, opens the standard
// date or time picker, reports each pick through `changed`.
class DateTimePickerField : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateTimePickerField(const DateTimePickerConfig &config, QWidget *parent = nullptr);

    // The owner's rebuild: starts again from the new configuration when the value moved off
    // the previous initial value or the minimum changed; keeps the value otherwise.
    void setConfig(const DateTimePickerConfig &config);
    const DateTimePickerConfig &config() const { return m_config; }

    std::optional<DateTime> value() const { return m_value; }
    DateTime minimum() const { return m_minimum; }
    // The configuration error, when the initial value was refused.
    QString configError() const { return m_configError; }

    std::optional<QString> validate() const;
    // The form's save: hands the current value to `saved`.
    void save();

    void openPicker();

Q_SIGNALS:
    void changed(kv::DateTime value);
    void saved(std::optional<kv::DateTime> value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initialise(const DateTimePickerConfig &config);
    QString textOf(const std::optional<DateTime> &value) const;

    DateTimePickerConfig m_config;
    DateTime m_minimum;
    std::optional<DateTime> m_value;
    QString m_configError;
};

} // namespace kv
