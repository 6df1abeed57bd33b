#pragma once

#include <QString>

namespace kv {

// A whole number in Persian words: 1234 is "یک هزار و دویست و سی و چهار", -42 is
// "منفی چهل و دو", 0 is "صفر".
QString persianNumberToWords(qint64 number);

} // namespace kv
