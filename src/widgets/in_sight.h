#pragma once

// What a screen is for, kept in sight: the grid columns and the fields a person opens the
// screen to read or fill, named so that the look of a screen can be checked for them; and
// the texts that are codes (a barcode, a telephone number, a server address), which keep
// their own characters.

#include <QStringList>

class QWidget;

namespace kv {

class DataGrid;

// The columns of the grid (by field) the screen is for: whenever the grid is laid out, the
// shown columns up to the last of them are narrowed in proportion, down to their minimum
// widths, so that they stand in the viewport; the columns after them keep their widths and
// are reached by scrolling.
void keepColumnsInSight(DataGrid *grid, const QStringList &fields);
// The fields named for the look check, as keepColumnsInSight names them.
QStringList columnsKeptInSight(const QWidget *grid);

// A field the screen is for: named for the look check, and kept clear of messages (a snack
// bar takes a strip of its own rather than stand over it). Off again with `on` false.
void markInSight(QWidget *field, bool on = true);
bool isMarkedInSight(const QWidget *field);

// A widget that shows a code: its characters stay as they are, whatever the profile's digits.
void markAsCode(QWidget *widget);
bool isMarkedAsCode(const QWidget *widget);
// A code set in a text, isolated left to right (U+2066 … U+2069): it reads as written inside
// a right-to-left line.
QString isolatedCode(const QString &code);

} // namespace kv
