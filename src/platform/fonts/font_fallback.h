#pragma once

#include <QString>

namespace kv {

// Makes `fallback` the first font this process draws from for the characters `family` lacks
// (through a font configuration rule of the process's own). Naming both in one font's family
// list does the same for the look, but then Qt sorts every installed font for each script as
// soon as the font is first used, which cost start-up about a tenth; a single family is sorted
// for only when a character is missing from it. False when the rule could not be added.
bool preferFallbackFamily(const QString &family, const QString &fallback);

} // namespace kv
