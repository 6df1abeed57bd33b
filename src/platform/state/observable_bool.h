#pragma once

#include <QObject>

namespace kv {

// A process-wide boolean that tells its listeners when it changes; setting the value it
// already holds notifies nobody.
class ObservableBool : public QObject
{
    Q_OBJECT

public:
    explicit ObservableBool(bool initial, QObject *parent = nullptr)
        : QObject(parent)
        , m_value(initial)
    {
    }

    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value;
};

} // namespace kv
