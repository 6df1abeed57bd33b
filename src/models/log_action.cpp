/*
 * Turns action codes into display text and keeps the chosen filter letters as one string.
 */
#include "models/log_action.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

QString actionCodeText(const QString &code)
{
    if (code == u"I"_s)
        return Tr {u"زیادکردن"_s, u"اضافه"_s, u"Add"_s};
    if (code == u"U"_s)
        return Tr {u"نوێکردنەوە"_s, u"بروزرسانی"_s, u"Update"_s};
    if (code == u"D"_s)
        return Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s};
    return Tr {u"بونی دەسپێک"_s, u"اولیه حساب"_s, u"Customer Account First Balance"_s};
}

void toggleActionLetter(std::optional<QString> &action, QChar letter)
{
    // An absent value starts as empty; afterwards a value is set, even if empty: "IU" toggled with
    // U gives "I", toggled again "IU".
    QString letters = action.value_or(QString());
    const bool selected = letters.contains(letter);
    letters.remove(letter);
    if (!selected)
        letters.append(letter);
    action = letters;
}

} // namespace kv
