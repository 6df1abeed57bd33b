#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kv {

// Marks a field whose entry was refused (the theme draws its border in the error colour) and
// shows the reason in its label, beside or under it; an empty message clears both. The
// field's text stays as typed, for the user to put right.
void showFieldError(QWidget *field, QLabel *label, const QString &message);
// Whether the field is marked so.
bool hasFieldError(const QWidget *field);
// A hidden label in the error colour, for `showFieldError`.
QLabel *newFieldErrorLabel(const QString &objectName, QWidget *parent = nullptr);

} // namespace kv
