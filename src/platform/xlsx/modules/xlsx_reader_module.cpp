// The xlsx reader over QuaZip and QXmlStreamReader, built as a module (see xlsx_modules.h).
#include "platform/xlsx/xlsx_modules.h"

#include <QLocale>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Thrown by the helpers below to give up on the workbook; kvReadXlsxFirstSheet catches it and
// passes the reason on as call->error.
struct Refused
{
    QString reason;
};

// One entry's bytes, refused when it says or turns out to unpack past the bound.
QByteArray readEntry(QuaZip &zip, const QString &name, const SheetReadLimits &limits,
                     bool required = true)
{
    if (!zip.setCurrentFile(name)) {
        if (required)
            throw Refused {u"the workbook has no part %1"_s.arg(name)};
        // A missing optional part looks the same as an empty one, and the callers handle both
        // alike.
        return {};
    }
    QuaZipFileInfo64 info;
    if (zip.getCurrentFileInfo(&info) && qint64(info.uncompressedSize) > limits.maxEntryBytes)
        throw Refused {u"the part %1 unpacks to more than %2 MB"_s.arg(name).arg(
            limits.maxEntryBytes / (1024 * 1024))};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw Refused {u"the part %1 cannot be unpacked"_s.arg(name)};
    QByteArray bytes;
    // The size in the header may lie: the bound holds for what really comes out.
    while (true) {
        // Reading 1 MiB at a time and checking before appending means that no more than one chunk
        // beyond the bound is unpacked before the refusal.
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (bytes.size() + chunk.size() > limits.maxEntryBytes)
            throw Refused {u"the part %1 unpacks to more than %2 MB"_s.arg(name).arg(
                limits.maxEntryBytes / (1024 * 1024))};
        bytes.append(chunk);
    }
    // An empty read ends the loop at the end of the entry and after a failure alike; the error
    // code tells them apart.
    if (file.getZipError() != 0)
        throw Refused {u"the part %1 is damaged"_s.arg(name)};
    file.close();
    return bytes;
}

// QXmlStreamReader::atEnd is also true after an error, so a loop over broken XML ends as if the
// part were complete. Call this after such a loop, or a part cut short would pass as whole.
void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw Refused {u"the part %1 is not readable XML (%2)"_s.arg(part, xml.errorString())};
}

// The text of the element the reader stands on: its <t> pieces, phonetic runs left out.
QString stringItemText(QXmlStreamReader &xml)
{
    QString text;
    // Counts the open rPh elements. An item with the runs "To" and "kyo" and an rPh between them
    // gives "Tokyo".
    int phonetic = 0;
    const QStringView item = xml.name();
    // The view from name() does not outlast the next readNext, so the name is copied for the
    // comparison with the end tag.
    const QString itemName = item.toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == itemName)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    if (bytes.isEmpty())
        return strings; // a workbook without shared strings
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Cells refer to these strings by position, so an item without text must still add an
        // empty string.
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(stringItemText(xml));
    }
    checkXml(xml, u"xl/sharedStrings.xml"_s);
    return strings;
}

// The part of the workbook's first sheet, through the workbook's relations.
QString firstSheetPart(QuaZip &zip, const SheetReadLimits &limits)
{
    const QString fallback = u"xl/worksheets/sheet1.xml"_s;
    const QByteArray workbook = readEntry(zip, u"xl/workbook.xml"_s, limits);
    QString relation;
    {
        QXmlStreamReader xml(workbook);
        // Stops at the first sheet element that names a relation; the rest of the part is not
        // read.
        while (!xml.atEnd() && relation.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                for (const auto &attribute : xml.attributes()) {
                    // name() leaves out the namespace prefix, so this matches r:id but not
                    // sheetId.
                    if (attribute.name() == u"id")
                        relation = attribute.value().toString();
                }
                if (relation.isEmpty())
                    return fallback;
            }
        }
        checkXml(xml, u"xl/workbook.xml"_s);
    }
    if (relation.isEmpty())
        throw Refused {u"the workbook has no sheet"_s};
    // Without this part the XML loop ends at once in an error that is left unchecked, and the
    // usual sheet name is returned.
    const QByteArray rels = readEntry(zip, u"xl/_rels/workbook.xml.rels"_s, limits, false);
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship"
            && xml.attributes().value(u"Id"_s) == relation) {
            // Entry names in the archive have no leading slash: "/xl/worksheets/sheet2.xml" loses
            // its slash, while "worksheets/sheet2.xml" is relative to xl/ and gets that prefix.
            // Both give the same entry.
            QString target = xml.attributes().value(u"Target"_s).toString();
            if (target.startsWith(u'/'))
                return target.mid(1);
            return u"xl/"_s + target;
        }
    }
    return fallback;
}

// "BC12" gives the column index 54; -1 without letters.
int columnOfReference(QStringView reference)
{
    // Reads the letters as a number in base 26 with digits 1 to 26: B gives 2, C makes it 2 * 26 +
    // 3 = 55, the digit 1 ends the loop, and 55 - 1 is 54.
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        if (ch >= u'A' && ch <= u'Z') {
            column = column * 26 + (ch.unicode() - u'A' + 1);
            ++letters;
            // 16384 is column XFD, the last one in an xlsx sheet. Stopping here keeps the sum from
            // overflowing and a reference from asking for a huge row; the caller then uses the
            // next column.
            if (column > 16384)
                return -1;
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

SheetRows readSheetRows(const QByteArray &bytes, const QStringList &shared, const QString &part)
{
    SheetRows rows;
    QXmlStreamReader xml(bytes);
    QStringList row;
    bool inRow = false;
    // The column for a cell without a usable reference, one past the cell before: after C1 (index
    // 2) it is 3.
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"row") {
                row.clear();
                inRow = true;
                nextColumn = 0;
            } else if (xml.name() == u"c" && inRow) {
                const auto attributes = xml.attributes();
                int column = columnOfReference(attributes.value(u"r"_s));
                if (column < 0)
                    column = nextColumn;
                const QString type = attributes.value(u"t"_s).toString();
                QString value;
                QString inlineText;
                // Reads on to the end of the cell, so a formula or other child element is passed
                // over and just the value or inline text is kept.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == u"v")
                        value = xml.readElementText();
                    else if (xml.isStartElement() && xml.name() == u"is")
                        inlineText = stringItemText(xml);
                    else if (xml.isEndElement() && xml.name() == u"c")
                        break;
                }
                QString text;
                if (type == u"s") {
                    bool ok = false;
                    // The index comes from the file, so it is checked before use; text that is not
                    // a number is refused too.
                    const int index = value.toInt(&ok);
                    if (!ok || index < 0 || index >= shared.size())
                        throw Refused {u"a cell names a shared string the workbook lacks"_s};
                    text = shared.at(index);
                } else if (type == u"inlineStr") {
                    text = inlineText;
                } else if (type == u"b") {
                    text = value == u"1" ? u"TRUE"_s : u"FALSE"_s;
                } else {
                    text = value;
                    // A number cell stays that number as text a person reads: written out
                    // in full ("0.00001", not "1E-5"), which every number reader takes.
                    const bool number = type.isEmpty() || type == u"n";
                    // Only values with an exponent are converted, so all others keep the digits in
                    // the file. The shortest form still reads back as the same double.
                    if (number && value.contains(u'E', Qt::CaseInsensitive)) {
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        if (ok)
                            text = QString::number(number, 'f', QLocale::FloatingPointShortest);
                    }
                }
                // Sheets may leave out empty cells: with A1 and D1 alone the row grows to 4
                // fields, and B and C stay empty. A cell that points back to an earlier column
                // must not shrink the row.
                if (row.size() <= column)
                    row.resize(column + 1);
                row[column] = text;
                nextColumn = column + 1;
            }
        } else if (xml.isEndElement() && xml.name() == u"row") {
            inRow = false;
            // Rows that hold only formatting carry no values.
            while (!row.isEmpty() && row.constLast().isEmpty())
                row.removeLast();
            // Rows without values are dropped, so an index into the result need not match the row
            // number in the sheet.
            if (!row.isEmpty())
                rows.append(row);
        }
    }
    checkXml(xml, part);
    return rows;
}

} // namespace

} // namespace kv

// C linkage gives the function a plain exported name by which the module's loader can find it. The
// call carries the path and limits in, and the rows or an error out.
extern "C" Q_DECL_EXPORT void kvReadXlsxFirstSheet(kv::XlsxReadCall *call)
{
    using namespace kv;
    QuaZip zip(call->path);
    if (!zip.open(QuaZip::mdUnzip)) {
        call->error = u"the file is not an xlsx workbook"_s;
        return;
    }
    try {
        const QString part = firstSheetPart(zip, call->limits);
        const QStringList shared
            = readSharedStrings(readEntry(zip, u"xl/sharedStrings.xml"_s, call->limits, false));
        // Assigned only once the whole sheet has been read, so a refusal part way leaves
        // call->rows as the caller set it.
        call->rows = readSheetRows(readEntry(zip, part, call->limits), shared, part);
        if (call->rows.isEmpty())
            call->error = u"the first sheet is empty"_s;
    } catch (const Refused &refused) {
        call->error = refused.reason;
    }
}
