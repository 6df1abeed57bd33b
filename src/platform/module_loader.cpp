/*
 * Finds a function in a shared library by trying two directories in turn, and returns the first
 * match.
 */
#include "platform/module_loader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>

namespace kv {

namespace {
Q_LOGGING_CATEGORY(moduleLog, "kv.module")
} // namespace

QFunctionPointer moduleEntry(const char *module, const char *entry)
{
    // Beside the program first (an installed copy), then where this build put it.
    const QStringList places {QCoreApplication::applicationDirPath(),
                              QStringLiteral(KV_MODULE_DIR)};
    const QString name = QString::fromLatin1(module);
    for (const QString &dir : places) {
        // The name carries no suffix; QLibrary tries the platform's own.
        QLibrary library(dir + u'/' + name);
        if (!library.load())
            continue;
        // Destroying a QLibrary does not unload it, so the pointer stays valid after this object
        // goes.
        if (const QFunctionPointer found = library.resolve(entry))
            return found;
        qCWarning(moduleLog) << "The module has no entry" << entry << ':' << library.fileName();
    }
    qCWarning(moduleLog) << "The module could not be loaded:" << name;
    return nullptr;
}

} // namespace kv
