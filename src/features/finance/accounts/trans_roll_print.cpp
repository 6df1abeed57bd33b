/*
 * Prints account lines as a report on an 8 cm roll. transLinesPrintJob filters the lines and sizes
 * the page to fit them, transLinesPagedPrint turns that job into markup with one small table per
 * line, and transLinesPdf renders it. transLinesPrintRequest wraps the same path in a callback for
 * the viewer, so the PDF is built when the callback runs. The job is the one input of the later
 * steps, and its height must match its list of lines.
 */
#include "features/finance/accounts/trans_roll_print.h"

#include "core/date_format.h"
#include "core/jalali_date.h"
#include "core/language_profile.h"
#include "core/number_format.h"
#include "core/texts.h"
#include "features/finance/accounts/trans_report_rows.h"
#include "models/invoice_print_settings.h"
#include "models/trans_type.h"

using namespace Qt::StringLiterals;

namespace kv {

TransLinesPrintJob transLinesPrintJob(const QList<Trans> &lines, const QString &header)
{
    TransLinesPrintJob job;
    job.format = pageFormatOf(PrintPageSize::roll8cm);
    job.header = header;
    for (const Trans &line : lines)
        if (hasNonZeroAmount(line))
            job.lines.append(line);
    // The height counts the kept lines, not the ones passed in: 3 kept lines give 3 * 50 + 80 =
    // 230, and none give 80, which leaves room for the header.
    job.pageHeight = double(job.lines.size()) * 50 + 80;
    return job;
}

// The creditor remain is tested first, so it wins if both are above 0. Zero and negative remains
// fall through to "0", without a side word.
QString turnoverRemainText(const Trans &line)
{
    if (line.creditorRemain > 0)
        return formatAmount(line.creditorRemain) + u' '
            + Tr {u"داواکار"_s, u"بستانکار"_s, u"Creditor"_s}.str();
    if (line.debtorRemain > 0)
        return formatAmount(line.debtorRemain) + u' '
            + Tr {u"قەرزدار"_s, u"بدهکار"_s, u"Debtor"_s}.str();
    return u"0"_s;
}

// The first side above 0 in the order of the array decides both number and sign. With creditor 0
// and debtor 250 the text is a minus and the formatted 250; with both above 0 the debtor is not
// shown.
QString turnoverAmountText(const Trans &line)
{
    const std::pair<double, QChar> sides[] = {{line.creditor, u'+'},
                                              {line.debtor, u'-'},
                                              {line.creditorReserved, u'+'},
                                              {line.debtorReserved, u'-'}};
    for (const auto &[value, sign] : sides)
        if (value > 0)
            return sign + formatAmount(value);
    return u"0"_s;
}

namespace {

QString esc(const QString &text)
{
    return printEscaped(text);
}

// A row spread to both ends; the start side is on the right, as the page runs right to left.
// The table lays its cells out left to right, so the end side comes first.
QString spread(const QString &start, const QString &end)
{
    // Both texts go into one arg call, which fills the two places in a single pass, so a "%2"
    // inside a name is not taken for a placeholder.
    return u"<tr><td align=\"left\" style=\"font-size:7px; padding-left:5px; "
           u"padding-right:5px\">%1</td>"
           "<td align=\"right\" style=\"font-size:7px; padding-left:5px; padding-right:5px\">%2</td></tr>"_s
               .arg(esc(end), esc(start));
}

} // namespace

PagedPrint transLinesPagedPrint(const TransLinesPrintJob &job)
{
    PageFormat format = job.format;
    // The job's height replaces that of the roll format in a local copy; the width and margins
    // stay those of the format.
    format.height = job.pageHeight;
    PagedPrint print;
    print.theme.format = format;
    print.theme.marginLeft = format.marginLeft;
    print.theme.marginTop = format.marginTop;
    print.theme.marginRight = format.marginRight;
    print.theme.marginBottom = format.marginBottom;
    print.theme.regularFont = printRegularFont();
    print.theme.boldFont = printBoldFont();
    print.theme.direction = Qt::RightToLeft;
    print.creator = u"KelvoranApp"_s;
    const QString title = Tr {u"ڕاپۆرت"_s, u"گزارش"_s, u"Report"_s}.str() + u' '
        + Tr {u"دۆخی حیساب"_s, u"گردش حساب"_s, u"Account Turnover"_s}.str();
    print.title = title;
    const QString header = job.header;
    // The print time is taken once here, so a header drawn for several pages shows the same moment
    // on them.
    const QString printed = formatDateTime(DateTime::currentDateTime());
    // The texts are captured by value because the header callback outlives this function.
    print.header = [title, header, printed](int, int) {
        QString lines
            = u"<p align=\"center\" style=\"margin:0; font-size:8px;\"><b>%1</b></p>"_s.arg(
                esc(title));
        // An empty header leaves its paragraph out instead of printing a blank line.
        if (!header.isEmpty())
            lines += u"<p align=\"center\" style=\"margin:0; font-size:7px;\">%1</p>"_s.arg(
                esc(header));
        lines
            += u"<p align=\"center\" style=\"margin:0; font-size:6px;\">%1</p>"_s.arg(esc(printed));
        return u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
               "style=\"border-color:#000000; border-style:solid;\"><tr><td>%1</td></tr></table>"_s
                   .arg(lines);
    };
    print.footer = [](int, int) { return QString(); };
    QString body;
    for (const Trans &line : job.lines) {
        // The referenced record's number is preferred, and the line's own id stands in when idRef
        // is 0: idRef 0 with id 42 prints "42#".
        const QString reference = QString::number(line.idRef != 0 ? line.idRef : line.id);
        body += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" "
                "style=\"margin-top:4px; border-color:#000000; border-style:solid;\">"_s
            + spread(transTypeName(line.type) + u": "_s + reference + u'#',
                     formatDateTime(line.date))
            + spread(turnoverRemainText(line), turnoverAmountText(line)) + u"</table>"_s;
    }
    print.body = body;
    return print;
}

QByteArray transLinesPdf(const TransLinesPrintJob &job)
{
    return renderPagedPrintPdf(transLinesPagedPrint(job));
}

PrintRequest transLinesPrintRequest(const TransLinesPrintJob &job)
{
    PrintRequest request;
    request.pageSize = PrintPageSize::roll8cm;
    request.kind = TransTypePrint::report8cm;
    // The callback keeps its own copy of the job, so the caller's may be gone by the time it runs.
    request.build = [job](const PageFormat &) { return transLinesPdf(job); };
    return request;
}

} // namespace kv
