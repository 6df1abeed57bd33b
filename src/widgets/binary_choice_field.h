#pragma once

#include <QFrame>
#include <QVariant>

class QPushButton;

namespace kv {

struct ChoiceOption
{
    QVariant value;
    QString label;
};

// Two options side by side, one selected. A tap on the other selects it and reports its
// value through `valueCommitted`.
class BinaryChoiceField : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue)
public:
    explicit BinaryChoiceField(QWidget *parent = nullptr);

    void setChoices(const ChoiceOption &first, const ChoiceOption &second);
    QVariant value() const { return m_value; }
    // The owner's value; reports nothing.
    void setValue(const QVariant &value);

    QList<QPushButton *> options() const { return m_options; }
    bool isSelected(int option) const;
    // "<value>_checked" or "<value>_unchecked": the identity of the option's icon state.
    QString iconIdentity(int option) const;

Q_SIGNALS:
    void valueCommitted(const QVariant &value);

private:
    void redraw();

    QVariant m_value;
    QList<ChoiceOption> m_choices {{}, {}};
    QList<QPushButton *> m_options;
};

} // namespace kv
