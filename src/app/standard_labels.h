#pragma once

#include <QString>
#include <QTranslator>

namespace kv {

// The labels of Qt's standard controls (dialog buttons, the text fields' menu, the colour
// dialog) that the application words its own way for Persian and Kurdish; the rest comes from
// Qt's own translations where the system has them.
class StandardLabels : public QTranslator
{
    Q_OBJECT

public:
    // "fa" with "IR" for Persian; "en" for Kurdish.
    StandardLabels(const QString &localeCode, const QString &countryCode,
                   QObject *parent = nullptr);

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

private:
    bool m_persian;
    bool m_kurdish;
};

// Replaces the installed labels and Qt translations with those of the profile's locale.
void installStandardLabels(const QString &localeCode, const QString &countryCode);

} // namespace kv
