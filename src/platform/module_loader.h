#pragma once

// The application's own modules: parts that are loaded when first used rather than linked,
// so that the libraries under them are not loaded by every start.

#include <QFunctionPointer>

namespace kv {

// The entry point of one of the application's modules (`kv_camera`, `kv_keyring`,
// `kv_code_reader`, `kv_printing`, `kv_pdf`), loading the module on the first call; null, with
// a warning logged, when it cannot be loaded. The module stays loaded for the run.
QFunctionPointer moduleEntry(const char *module, const char *entry);

} // namespace kv
