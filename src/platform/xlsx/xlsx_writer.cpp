/*
 * Writes rows to a spreadsheet file in two stages. The writer module first makes the whole
 * workbook in a temporary directory, then its bytes are copied through a QSaveFile, which replaces
 * the target only on commit. An error at either stage returns its text and leaves an existing
 * target as it was.
 */
#include "platform/xlsx/xlsx_writer.h"

#include "platform/module_loader.h"
#include "platform/xlsx/xlsx_modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace kv {

QString writeXlsxTextSheet(const QString &path, const QList<QStringList> &rows)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return u"the folder %1 could not be made"_s.arg(target.absolutePath());
    // Its destructor removes the directory and the scratch workbook on every return below.
    QTemporaryDir work;
    if (!work.isValid())
        return work.errorString();
    const QString scratch = work.filePath(u"sheet.xlsx"_s);
    const auto write
        = reinterpret_cast<XlsxWriteEntry>(moduleEntry("kv_xlsx_writer", "kvWriteXlsxSheet"));
    if (!write)
        return u"the xlsx writer module could not be loaded"_s;
    XlsxWriteCall call {scratch, &rows, {}};
    write(&call);
    if (!call.error.isEmpty())
        return call.error;
    QFile made(scratch);
    if (!made.open(QIODevice::ReadOnly))
        return made.errorString();
    QSaveFile out(target.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    while (!made.atEnd()) {
        const QByteArray chunk = made.read(1 << 20);
        // An empty chunk before the end means a failed read; without this test the loop would not
        // end.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return out.errorString().isEmpty() ? made.errorString() : out.errorString();
        }
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

} // namespace kv
