#pragma once

class QLabel;
class QWidget;

namespace kv {

// The hidden message line of a field, in the error colour.
QLabel *errorLabel();
// A field with its message line below it, and an optional control beside the field.
QWidget *withError(QWidget *field, QLabel *error, QWidget *beside = nullptr);

} // namespace kv
