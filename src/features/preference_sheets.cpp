/*
 * Gives the bottom sheets for theme and language, and the functions that apply a choice.
 * BottomSheet supplies the frame, the column of buttons and the place at the window's lower edge;
 * ThemeSheet and LanguageSheet fill it in their constructors. A click leads to setters that work
 * on the provider scope. A custom colour goes through pickThemeColor, which applies colours while
 * they are being tried and is awaited until the dialog ends.
 */
#include "features/preference_sheets.h"
#include "widgets/signal_answer.h"

#include "core/app_settings.h"
#include "core/app_settings_providers.h"
#include "core/language_profile.h"
#include "features/app_state.h"
#include "features/tile_button.h"
#include "widgets/icons.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace kv {

BottomSheet::BottomSheet(QWidget *window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(currentProfile().textDirection);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 22, 16, 16);
    column->setSpacing(4);
}

QPushButton *BottomSheet::addEntry(const QString &objectName, const QString &text,
                                   const QIcon &icon)
{
    auto *entry = new EnterButton(icon, text, this);
    entry->setObjectName(objectName);
    entry->setFlat(true);
    entry->setMinimumHeight(44);
    // Rows read from the start side; Qt mirrors "left" in right-to-left layouts.
    entry->setStyleSheet(u"text-align: left; padding: 8px 12px;"_s);
    layout()->addWidget(entry);
    return entry;
}

// Spans the window's width and rests on its lower edge: in a window 800 high, a sheet with a
// height hint of 250 starts at 550, mapped to screen coordinates because the sheet is a top-level
// dialog. Without a parent the geometry stays as it is.
void BottomSheet::place()
{
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    adjustSize();
    const int width = window->width();
    const int height = sizeHint().height();
    const QPoint origin = window->mapToGlobal(QPoint(0, window->height() - height));
    setGeometry(origin.x(), origin.y(), width, height);
}

void BottomSheet::showEvent(QShowEvent *event)
{
    place();
    QDialog::showEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // The path runs 16 pixels past the bottom, so the lower rounded corners are cut off and only
    // the upper two show: a sheet 200 high gets a path 216 high, whose lower curves begin at 200.
    path.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);
    p.fillPath(path, palette().color(QPalette::Window));
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawPath(path);
    // The drag handle.
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Mid));
    p.drawRoundedRect(QRectF(r.center().x() - 16, 8, 32, 4), 2, 2);
}

ThemeSheet::ThemeSheet(ProviderContainer *scope, QWidget *window)
    : BottomSheet(window)
    , m_scope(scope)
{
    setObjectName(u"themeSheet"_s);
    // The entries of this sheet read in English in every language.
    QPushButton *light = addEntry(u"light"_s, u"Light"_s, namedIcon(u"weather-clear"_s));
    QPushButton *dark = addEntry(u"dark"_s, u"Dark"_s, namedIcon(u"weather-clear-night"_s));
    QPushButton *custom
        = addEntry(u"customColor"_s, u"Custom Color"_s, namedIcon(u"color-picker"_s));
    connect(light, &QPushButton::clicked, this, [this] {
        ProviderContainer *s = m_scope;
        close();
        setDarkMode(*s, false);
    });
    connect(dark, &QPushButton::clicked, this, [this] {
        ProviderContainer *s = m_scope;
        close();
        setDarkMode(*s, true);
    });
    connect(custom, &QPushButton::clicked, this, [this] {
        QPointer<ThemeSheet> self(this);
        // Sheet and scope are passed as arguments because a coroutine keeps its parameters until
        // it ends, while the captures of this temporary lambda would be gone after the first
        // suspension.
        [](QPointer<ThemeSheet> sheet, ProviderContainer *s) -> QCoro::Task<void> {
            auto pick = pickThemeColor(s, sheet);
            const bool confirmed = co_await pick;
            if (!confirmed)
                co_return;
            reapplyThemeMode(*s);
            // The sheet may have been destroyed while the dialog was open; the guarded pointer is
            // then null.
            if (sheet)
                sheet->close();
        }(self, m_scope);
    });
    m_random = new QCheckBox(u"Random Theme Color"_s, this);
    m_random->setObjectName(u"randomThemeColor"_s);
    m_random->setMinimumHeight(44);
    // Set before the signal is connected, so showing the stored value does not send it back
    // through setRandomThemeColor.
    m_random->setChecked(settingValues().useRandomThemeColor);
    connect(m_random, &QCheckBox::toggled, this,
            [this](bool on) { setRandomThemeColor(*m_scope, on); });
    layout()->addWidget(m_random);
}

QCoro::Task<bool> pickThemeColor(ProviderContainer *scope, QWidget *context)
{
    // Read before the dialog opens, since each colour tried goes through setThemeColor; it is both
    // the dialog's first colour and the one to return to.
    const quint32 start = settingValues().themeColor;
    auto *dialog = new QColorDialog(QColor::fromRgba(start), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(u"themeColorDialog"_s);
    dialog->setWindowTitle(u"Select a Color"_s);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog,
                     [scope](const QColor &colour) { setThemeColor(*scope, colour.rgba()); });
    dialog->open();
    const int result = co_await answerOf(dialog, &QDialog::finished);
    if (result != QDialog::Accepted) {
        // Cancel keeps nothing of what was tried.
        if (settingValues().themeColor != start)
            setThemeColor(*scope, start);
        co_return false;
    }
    co_return true;
}

LanguageSheet::LanguageSheet(ProviderContainer *scope, QWidget *window)
    : BottomSheet(window)
{
    setObjectName(u"languageSheet"_s);
    for (const ProfileEntry &entry : buildProfilesByLocaleCode()) {
        QPushButton *button = addEntry(u"language_"_s + entry.key, entry.profile->displayName,
                                       namedIcon(u"preferences-desktop-locale"_s));
        const QString code = entry.key;
        connect(button, &QPushButton::clicked, this, [this, scope, code] {
            close();
            chooseLanguage(*scope, code);
        });
    }
}

// Writes the code under "lang" only after switchLanguage reports success, so a refused switch
// leaves the stored choice alone. When the scope gives no settings object, the switch stands but
// nothing is written here.
void chooseLanguage(ProviderContainer &scope, const QString &localeCode)
{
    if (!switchLanguage(scope, localeOf(localeCode)))
        return;
    if (auto settings = scope.read(appSettingsProvider))
        settings->writeString(u"lang"_s, localeCode);
}

} // namespace kv
