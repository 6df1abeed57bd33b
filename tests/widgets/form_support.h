#pragma once

// Helpers of the field tests: a window to hold a field with a second entry to move the focus
// to, and the calculator sheet driven key by key.

#include "core/language_profile.h"
#include "widgets/calculator_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

namespace kv::test {

// A window of the given width with the field under test and a second entry to move to.
struct Form
{
    explicit Form(int width)
    {
        window.resize(width, 600);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QVBoxLayout *layout;
    QLineEdit *other;
};

// Types into an entry as a user would, over what it shows; characters past Latin-1 (Persian
// and Arabic-Indic digits, "٫") go as key events with their text, as a keyboard sends them.
inline void typeInto(QLineEdit *entry, const QString &text)
{
    entry->setFocus();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(entry, char(c.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A Latin number text as the current profile's entries show it.
inline QString shownDigits(const QString &latin)
{
    return toLocalDigits(currentProfile(), latin);
}

// The rows of a table over both profiles and both compact settings: columns "profile" (the
// locale code) and "compact".
inline void profileAndCompactRows()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("compact");
    for (const QString &profile : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool compact : {false, true})
            QTest::newRow(qPrintable(
                profile + (compact ? QStringLiteral(" compact") : QStringLiteral(" full"))))
                << profile << compact;
    }
}

// Presses the keys on the calculator sheet that is open (or about to open), then closes it.
inline void keySheet(const QStringList &keys)
{
    QTRY_VERIFY(CalculatorSheet::current() != nullptr);
    CalculatorSheet *sheet = CalculatorSheet::current();
    for (const QString &k : keys)
        sheet->keypad()->key(k)->click();
    sheet->close();
    QTRY_VERIFY(CalculatorSheet::current() == nullptr);
}

} // namespace kv::test
