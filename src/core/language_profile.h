#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace kv {

// The roles of the data grid's menu, filter, calendar and paging texts, in the profile's order.
enum class GridText {
    Unfreeze,
    FreezeToStart,
    FreezeToEnd,
    AutoFit,
    HideColumn,
    SetColumns,
    SetFilter,
    ResetFilter,
    ColumnTitle,
    FilterColumn,
    FilterType,
    FilterValue,
    FilterAllColumns,
    FilterContains,
    FilterEquals,
    FilterStartsWith,
    FilterEndsWith,
    FilterGreaterThan,
    FilterGreaterThanOrEqual,
    FilterLessThan,
    FilterLessThanOrEqual,
    SundayShort,
    MondayShort,
    TuesdayShort,
    WednesdayShort,
    ThursdayShort,
    FridayShort,
    SaturdayShort,
    HourCell,
    MinuteCell,
    Loading,
    Filter,
    EditFilter,
    Confirm,
    GoToPageButton,
    PageNumber,
    Cancel,
    Go,
    InvalidPageNumber,
    GoToPageTitle,
    HourEntry,
    MinuteEntry,
    HourOutOfRange,
    MinuteOutOfRange,
    MinimumTime,
    MaximumTime,
    InvalidValue,
    Count
};

// Edits the text of an amount entry: takes the previous and the new text and returns the
// text to show (the caret goes to its end).
class AmountInputFormatter
{
public:
    explicit AmountInputFormatter(int decimals = 4)
        : m_decimals(decimals)
    {
    }
    virtual ~AmountInputFormatter() = default;
    virtual QString format(const QString &previous, const QString &next) const;
    int decimals() const { return m_decimals; }

private:
    int m_decimals;
};

// The Persian profile's amount entries take whole numbers only.
class IntegerAmountInputFormatter : public AmountInputFormatter
{
public:
    IntegerAmountInputFormatter()
        : AmountInputFormatter(0)
    {
    }
    QString format(const QString &previous, const QString &next) const override;
};

// Everything that differs between the editions. Immutable once built.
class LanguageProfile
{
public:
    virtual ~LanguageProfile() = default;

    QString defaultNumberPattern = QStringLiteral("#,##0.####");
    QString displayName;
    QString appTitle;
    QString phone;
    QString website;
    QString developedBy;
    QString localeCode;
    QString editionCode;
    Qt::LayoutDirection textDirection = Qt::RightToLeft;
    QStringList gridTexts; // indexed by GridText
    QString countryCode;
    QString fontFamily;
    QString fontFile;
    QString digitPattern;
    QStringList weekdayNames; // Sunday first
    QStringList digits; // 0 to 9
    QString numberPattern;
    QString amountWithSymbolFormat;
    QString amountFormat;
    QString plainAmountFormat;
    std::shared_ptr<const AmountInputFormatter> amountInputFormatter;
    // How much larger than Latin text the profile's script is set to read alike: the
    // Arabic-script faces are smaller to the eye at one size. Font sizes grow by it.
    double scriptSizeFactor = 1.0;

    QString gridText(GridText role) const { return gridTexts.value(int(role)); }
};

class PersianProfile : public LanguageProfile
{
public:
    PersianProfile();
};

class KurdishProfile : public LanguageProfile
{
public:
    KurdishProfile();
};

class EnglishProfile : public LanguageProfile
{
public:
    EnglishProfile();
};

// The font that stands in for the profiles' font families on this system.
QString interfaceFontFamily();

std::shared_ptr<const LanguageProfile> createDefaultProfile();

// The current profile: Persian until another is selected.
const LanguageProfile &currentProfile();
std::shared_ptr<const LanguageProfile> currentProfilePtr();
Qt::LayoutDirection reverseTextDirection();
QString pdfFontPath();

// "en" gives the Kurdish profile, "fa" the Persian one, in this order.
struct ProfileEntry
{
    QString key;
    std::shared_ptr<const LanguageProfile> profile;
};
const QList<ProfileEntry> &buildProfilesByLocaleCode();

// Makes the profile of the given key current; false and no change for any other code.
bool selectLanguageProfile(const QString &localeCode);

QString toLatinDigits(const LanguageProfile &profile, const QString &text);
// A typed number in Latin form whatever script its digits came in: Persian (۰–۹) and
// Arabic-Indic (٠–٩) digits become 0–9, the Arabic decimal sign "٫" a point and the Arabic
// thousands sign "٬" a comma. Everything else stays as it is.
QString toLatinNumberText(const QString &text);
QString toLocalDigits(const LanguageProfile &profile, const QString &text);
QString replaceDigits(QString text, const QStringList &from, const QStringList &to);

bool isKurdishEdition(const LanguageProfile &profile);
bool isEnglishEdition(const LanguageProfile &profile);

// Groups a whole number in threes with "," (Latin digits), as "#,##0" prints it.
QString groupThousands(qint64 value);

} // namespace kv
