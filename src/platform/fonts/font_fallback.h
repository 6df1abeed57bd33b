#pragma once

#include <QString>

namespace kv {

// Makes `fallback` the first font this process draws from for the characters `family` lacks
// (through a font configuration rule of the process's own). Naming both in one font's family
// list does the same for the look, but then Qt sorts every installed font for each script as
// soon as the font is first used, which cost start-up about a tenth; a single family is sorted
// for only when a character is missing from it. False when the rule could not be added.
bool preferFallbackFamily(const QString &family, const QString &fallback);

// Makes Qt count the installed `family` as a font of Latin text as well as of its own scripts,
// so that it loads one font engine of it for both: Qt shares an engine between the common
// characters (spaces, digits, the Latin letters it hands to a fallback) and another script only
// for fonts that list Latin among their languages, and fontconfig lists it only for fonts that
// draw the whole alphabet. A file of the font is added again to this process's configuration,
// with Latin joined to its languages; what is drawn stays the same files. Of use only before Qt
// first reads the installed fonts. False when the family was not found.
bool declareLatinLanguage(const QString &family);

} // namespace kv
