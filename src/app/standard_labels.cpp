/*
 * Rewords a few standard control texts through Qt's translator chain. The constructor turns the
 * locale into at most one of two flags, and translate uses it to pick a word table, looked up by
 * the cleaned source text. Installing first removes the pair put in by the previous call, kept in
 * a shared list, so a change of language does not stack translators.
 */
#include "app/standard_labels.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The source text without its mnemonic and shortcut ("&Paste\tCtrl+V" reads "Paste").
QString plainSource(const char *sourceText)
{
    QString text = QString::fromUtf8(sourceText);
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0)
        text.truncate(tab);
    // Every ampersand goes, wherever it stands, so "&Close" and "C&lose" both find the key
    // "Close".
    return text.remove(u'&');
}

const QHash<QString, QString> &persianLabels()
{
    static const QHash<QString, QString> labels = {
        {u"Paste"_s, u"چسباندن"_s},
        {u"AM"_s, u"ق.ظ"_s},
        {u"PM"_s, u"ب.ظ"_s},
    };
    return labels;
}

const QHash<QString, QString> &kurdishLabels()
{
    static const QHash<QString, QString> labels = {
        {u"AM"_s, u"پ.ن"_s},        {u"PM"_s, u"د.ن"_s},
        {u"Close"_s, u"داخستن"_s},  {u"Cancel"_s, u"پاشگەزبوونەوە"_s},
        {u"OK"_s, u"پەسەندکردن"_s}, {u"Hour"_s, u"کاتژمێر"_s},
        {u"Minute"_s, u"خولەک"_s},
    };
    return labels;
}

// The application object is the translators' parent and may delete them first; QPointer then reads
// null instead of dangling.
QList<QPointer<QTranslator>> &installed()
{
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

} // namespace

StandardLabels::StandardLabels(const QString &localeCode, const QString &countryCode,
                               QObject *parent)
    : QTranslator(parent)
    , m_persian(localeCode == u"fa"_s && (countryCode.isEmpty() || countryCode == u"IR"_s))
    , m_kurdish(localeCode == u"en"_s)
{
}

QString StandardLabels::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText || (!m_persian && !m_kurdish))
        return {};
    const QHash<QString, QString> &labels = m_persian ? persianLabels() : kurdishLabels();
    // A text without an entry gives a null string, which makes Qt ask the next translator: "Close"
    // under Persian falls through to Qt's own. The context is ignored, so a word reads the same in
    // every control.
    return labels.value(plainSource(sourceText));
}

void installStandardLabels(const QString &localeCode, const QString &countryCode)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    for (const QPointer<QTranslator> &t : std::as_const(installed())) {
        if (t) {
            QCoreApplication::removeTranslator(t);
            // Taken out of the chain first, then deleted once control returns to the event loop.
            t->deleteLater();
        }
    }
    installed().clear();
    // Installed last is asked first: the application's own words, then Qt's.
    auto *qt = new QTranslator(app);
    if (qt->load(QLocale(localeCode), u"qtbase"_s, u"_"_s,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        installed().append(qt);
    } else {
        // Never installed or listed, so it can be deleted at once.
        delete qt;
    }
    auto *own = new StandardLabels(localeCode, countryCode, app);
    QCoreApplication::installTranslator(own);
    installed().append(own);
}

} // namespace kv
