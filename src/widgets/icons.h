#pragma once

#include <QIcon>
#include <QString>

namespace kv {

// Icons are named by their code point in the Material icon set; each code point is one role.
namespace IconCode {
constexpr char32_t ArrowUpward = 0xE0A0;
constexpr char32_t Refresh = 0xE514;
constexpr char32_t Info = 0xE33C;
constexpr char32_t InfoOutline = 0xE355;
constexpr char32_t CheckCircle = 0xF635;
constexpr char32_t EmptyCircle = 0xE504;
constexpr char32_t LocationPin = 0xE3AC;
constexpr char32_t Close = 0xE16A;
constexpr char32_t Back = 0xF107;
constexpr char32_t Forward = 0xE5C8;
constexpr char32_t Search = 0xE567;
constexpr char32_t QrScanner = 0xE4F5;
constexpr char32_t Clear = 0xE168;
constexpr char32_t Edit = 0xE21A;
constexpr char32_t View = 0xE8F4; // visibility
constexpr char32_t Delete = 0xE1B9;
constexpr char32_t Print = 0xE555;
constexpr char32_t Add = 0xE047;
constexpr char32_t Remove = 0xE516;
constexpr char32_t Money = 0xE3F8; // payments
constexpr char32_t Flash = 0xE2E5;
constexpr char32_t Camera = 0xE130;
constexpr char32_t Image = 0xE332;
constexpr char32_t Calendar = 0xE935; // calendar_today
constexpr char32_t Upload = 0xE2C6; // file upload
constexpr char32_t ProductAction = 0xE25C; // drawn from the icon font
// The message symbols.
constexpr char32_t Check = 0xE5CA;
constexpr char32_t Cancel = 0xE5C9;
constexpr char32_t Error = 0xE000;
constexpr char32_t Done = 0xE86C; // check_circle of the messages
} // namespace IconCode

// The theme icon name (freedesktop / breeze) that stands for a code point; empty when none is
// mapped.
QString themeIconName(char32_t codePoint);

// Sets up the icon themes once: the desktop's theme first, the application's bundled symbols
// (a theme in its resources) behind it, and in place of it where the platform names none.
// Every icon of the application comes through here, so the first to ask finds the same set-up.
void setUpIconTheme();

// The icon of a role: the desktop theme's icon, else the bundled one, else the glyph drawn
// from the bundled Material icon font, else an empty icon.
QIcon materialIcon(char32_t codePoint, const QColor &glyphColour = {});

// A theme icon by its freedesktop name: the desktop theme's, else the bundled one of that
// name (every name the screens use has one), else an empty icon.
QIcon namedIcon(const QString &themeName);

// Called with every name asked of namedIcon (the look checks of the tests list them); none by
// default.
using IconNameWatcher = void (*)(const QString &themeName);
void setIconNameWatcher(IconNameWatcher watcher);

// Whether the bundled theme has an icon of the name.
bool bundledIconExists(const QString &themeName);

// The same icon drawn in one colour (the theme icons are monochrome symbols).
QIcon tintedIcon(char32_t codePoint, const QColor &colour, int size = 24);

// The family of the bundled Material icon font; empty when it cannot be loaded.
QString materialFontFamily();

} // namespace kv
