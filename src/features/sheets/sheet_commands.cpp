/*
 * Turns run counts and refusal reasons into translated texts, reads numbers, whole numbers and
 * yes/no values out of sheet cells, and decides whether a command may start. No state is kept
 * here: the functions work from their arguments, and only ensureStatusColumn changes the table it
 * is given. The number readers share readTypedNumber with the same options, so a text that
 * sheetNumber turns down is one that sheetNumberRefusal can explain to the user.
 */
#include "features/sheets/sheet_commands.h"

#include "api/access_rights.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "core/number_text.h"
#include "widgets/amount_line_edit.h"

using namespace Qt::StringLiterals;

namespace kv {

QString completedText(int succeeded, int errors)
{
    return Tr {u"تەواو بوو: %1 سەرکەوتوو، %2 هەڵە"_s, u"تکمیل شد: %1 موفق، %2 خطا"_s,
               u"Completed: %1 success, %2 error"_s, u"تم: %1 نجاح، %2 خطأ"_s}
        .str()
        .arg(profileDigits(QString::number(succeeded)), profileDigits(QString::number(errors)));
}

QString addUpdateSummaryText(int added, int updated, int errors)
{
    const QString add = Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s};
    const QString update = Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s};
    // Added and updated rows both count as successes: 2 added, 3 updated and 1 failed give "Add:
    // 2, Update: 3. Completed: 5 success, 1 error".
    return add + u": "_s + profileDigits(QString::number(added)) + u", "_s + update + u": "_s
        + profileDigits(QString::number(updated)) + u". "_s
        + completedText(added + updated, errors);
}

QString sheetSuccessText()
{
    return Tr {u"سەرکەوتو"_s, u"موفق"_s, u"Success"_s};
}

QString addSuccessText()
{
    return Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s}.str() + u' ' + sheetSuccessText();
}

QString updateSuccessText()
{
    return Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s}.str() + u' ' + sheetSuccessText();
}

QString errorStatusText(const QString &reason)
{
    return Tr {u"پەیامی هەڵە"_s, u"پیام خطا"_s, u"Error Message"_s}.str() + u": "_s + reason;
}

QString codeIsEmptyText()
{
    return Tr {u"کۆد بەتاڵە"_s, u"کد خالی است"_s, u"Code is empty"_s, u"الكود فارغ"_s};
}

QString fileMustContainCodeText()
{
    return Tr {u"فایل دەبێت ستونی code لەخۆبگرێت"_s, u"فایل باید شامل ستون code باشد"_s,
               u"File must contain code column"_s, u"يجب أن يحتوي الملف على عمود code"_s};
}

QString codeOrPriceEmptyText()
{
    return Tr {u"کۆد یان نرخ بەتاڵە"_s, u"کد یا قیمت خالی است"_s, u"Code or price is empty"_s,
               u"الكود أو السعر فارغ"_s};
}

QString invalidPriceText()
{
    return Tr {u"نرخ نادروستە"_s, u"قیمت نامعتبر"_s, u"Invalid price"_s, u"السعر غير صالح"_s};
}

QString noRightText()
{
    return Tr {u"دەسەڵاتی ئەم کارەت نییە"_s, u"دسترسی به این کار را ندارید"_s,
               u"You do not have the right to do this"_s};
}

QString serverNeededText(const QString &reason)
{
    return Tr {u"ڕاژەکار بەردەست نییە، بۆیە هیچ ڕیزێک نەگۆڕدرا: %1"_s,
               u"سرور در دسترس نیست، پس هیچ ردیفی تغییر نکرد: %1"_s,
               u"The server cannot be reached, so no row was changed: %1"_s}
        .str()
        .arg(reason);
}

std::optional<double> sheetNumber(const QString &text)
{
    return readTypedNumber(text, {.allowNegative = true}).value;
}

QString badNumberCellText(const QString &column, const QString &text, const QString &reason)
{
    // One arg call with three texts fills the places in a single pass. Chained calls would search
    // the inserted cell text too, so a cell holding "%3" would get the reason put inside it.
    return u"%1: \u00AB%2\u00BB \u2014 %3"_s.arg(column, text, reason);
}

QString sheetNumberRefusal(const SheetTable &table, int row, const QStringList &keys)
{
    for (const QString &key : keys) {
        const int column = findColumnIndex(table, key);
        // A missing column, or a row shorter than the headers, is passed over like an empty cell.
        // The test also keeps the at() calls below within range.
        if (column < 0 || row < 0 || row >= table.rows.size()
            || column >= table.rows.at(row).size())
            continue;
        const QString text = table.rows.at(row).at(column);
        const NumberRead read = readTypedNumber(text, {.allowNegative = true});
        // An empty cell is no refusal here, so a command that needs a value must test for
        // emptiness itself.
        if (!read.ok() && read.refusal != NumberRefusal::Empty)
            return badNumberCellText(table.headers.value(column, key), text.trimmed(),
                                     numberRefusalText(read.refusal));
    }
    return {};
}

std::optional<qint64> sheetInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = toLatinNumberText(text.trimmed()).toLongLong(&ok);
    if (ok)
        return value;
    // A whole number the sheet stored as a decimal ("12.0").
    const std::optional<double> number = sheetNumber(text);
    // Casting to an integer and back drops the fraction: 12.0 stays equal and gives 12, while 12.5
    // becomes 12, differs and gives none.
    if (number && *number == double(qint64(*number)))
        return qint64(*number);
    return std::nullopt;
}

std::optional<bool> parseSheetBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes")
        return true;
    if (t == u"false" || t == u"0" || t == u"no")
        return false;
    return std::nullopt;
}

QString sheetText(const SheetTable &table, int row, const QString &key)
{
    return cellText(table, row, key).value_or(QString());
}

int ensureStatusColumn(SheetTable &table)
{
    if (findExactColumn(table, u"status"_s) < 0)
        ensureExtraColumns(table, {u"status"_s}, Qt::CaseSensitive);
    // Searched again because the column may only just have been added; later calls find it and add
    // nothing.
    return findExactColumn(table, u"status"_s);
}

QString sheetCommandRefusal(const SheetTable &table, const SheetCommandNeeds &needs)
{
    if (!table.loaded)
        return loadDataFirstText();
    const bool keyed
        = findColumnIndex(table, u"code"_s) >= 0 || findColumnIndex(table, u"name"_s) >= 0;
    // Tested before the key columns because this message names both: a sheet lacking the code, the
    // name and the further column gets one answer, not two in turn.
    if (!needs.column.isEmpty() && (!keyed || findColumnIndex(table, needs.column) < 0))
        return needs.columnMissing;
    if (!keyed)
        return fileMustContainCodeText();
    // One missing act is enough to refuse; an empty list asks for no right.
    for (Act act : needs.acts)
        if (!hasAccess(needs.kind, act))
            return noRightText();
    return {};
}

} // namespace kv
