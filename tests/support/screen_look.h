#pragma once

// What the screenshot tests share: the application's own look (theme, palette, font, icon
// theme) applied as start-up applies it, and the check that a Kurdish picture shows no text
// of the Persian column.

#include "app/theme.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "test_paths.h"

namespace kv::test {

// Every Tr the interface asked for in this run whose Persian text differs from its Kurdish one.
inline QHash<QString, QString> &persianOnlyTexts()
{
    static QHash<QString, QString> texts; // Persian -> Kurdish
    return texts;
}

// Every Kurdish text the interface asked for in this run.
inline QSet<QString> &kurdishTexts()
{
    static QSet<QString> texts;
    return texts;
}

inline void watchTexts(const Tr &text)
{
    if (!text.fa.isEmpty() && text.fa != text.ku)
        persianOnlyTexts().insert(text.fa, text.ku);
    if (!text.ku.isEmpty())
        kurdishTexts().insert(text.ku);
}

// Whether the Persian words stand in the text only as part of a Kurdish text that holds them
// ("نرخی فروش" is Kurdish, though "فروش" is also Persian).
inline bool heldByKurdishText(const QString &text, const QString &persian)
{
    for (const QString &ku : std::as_const(kurdishTexts()))
        if (ku.contains(persian) && text.contains(ku))
            return true;
    return false;
}

// The light theme of the current theme colour and profile, at the default scale, with the icon
// theme set up as the application sets it up; and every text asked for from now on noted.
inline void applyApplicationLook()
{
    setTextWatcher(&watchTexts);
    setUpIconTheme();
    QApplication::setLayoutDirection(currentProfile().textDirection);
    applyTheme(buildLightTheme());
}

// The texts a person can read in a widget tree: labels, buttons, entries (and their hints),
// list items and window titles.
inline QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    QList<const QWidget *> widgets {root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : std::as_const(widgets)) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (w->isWindow() && !w->windowTitle().isEmpty())
            texts << w->windowTitle();
        if (auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (auto *entry = qobject_cast<const QLineEdit *>(w))
            texts << entry->text() << entry->placeholderText();
        else if (auto *box = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts of the tree that hold a Persian text of some Tr whose Kurdish text differs.
inline QStringList persianTextsShown(const QWidget *root)
{
    QStringList found;
    const QHash<QString, QString> &persian = persianOnlyTexts();
    for (const QString &text : visibleTexts(root)) {
        for (auto it = persian.cbegin(); it != persian.cend(); ++it) {
            // A Kurdish text may hold a short Persian one as a word of its own (one letter
            // for a weekday): only whole texts, or longer ones inside a text, count.
            if ((text == it.key()
                 || (it.key().size() >= 4 && text.contains(it.key())
                     && !text.contains(it.value())))
                && !heldByKurdishText(text, it.key())) {
                found << text + QStringLiteral(" ⟵ ") + it.key();
                break;
            }
        }
    }
    return found;
}

inline QString screenshotPath(const QString &name)
{
    const QString dir = binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

} // namespace kv::test
