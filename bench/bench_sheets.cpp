// The spreadsheet import, each side timed in turns with its floor:
//   load     a sheet of 100 000 customers loaded on the customer import page, from the file
//            dialog's answer until the page shows the table (read off the interface thread,
//            the table made, the grid filled), beside a bare read of the same file with QuaZip
//            and QXmlStreamReader into rows of texts; "stall_ms" is the event loop's longest
//            stall during the page's load (a timer of 0 ms notes each turn), "stall_cpu_ms" the
//            interface thread's own processor time within it
//   addEdit  a sheet of 10 000 new customers read and sent through the page's add/edit
//            command, in the Both work mode as a shop runs, beside a bare loop that reads the
//            same file the bare way and sends one CustomerCreate per row by plain POSTs; each
//            side starts on a fresh development server and a fresh local copy
// The workbooks are written here with QuaZip, as Excel writes them: texts in the shared
// strings, numbers as values. The report ends with the ratios timed in turns (run with
// --benchmark_repetitions=3 --benchmark_report_aggregates_only=true).

#include "bench_setup.h"
#include "peer_bench_main.h"

#include "api/accounting_repositories.h"
#include "api/local_record_stores.h"
#include "features/sheets/customer_sheet_import.h"
#include "features/sheets/sheet_import_pages.h"
#include "models/user.h"
#include "widgets/data_grid.h"
#include "widgets/sheet_import_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <benchmark/benchmark.h>

using namespace kv;
using namespace kv::bench;
using namespace Qt::StringLiterals;

namespace {

// Both the size of the workbook and the count the grid must show. The benchmark's registered name
// spells the same number as text, so the two change together.
constexpr int loadRows = 100'000;
constexpr int addRows = 10'000;
// Handed to runAgainstPeer in main. freshServerAndCopy and addEditBare use it directly, so it must
// point at a server before either runs.
test::PeerServer *g_peer = nullptr;

// ---- The workbooks ----

const QStringList sheetHeaders {u"code"_s,  u"name"_s,        u"mobile"_s, u"tel"_s,
                                u"email"_s, u"description"_s, u"city"_s,   u"active"_s,
                                u"visitorPercent"_s};

// The cells stand in the order of sheetHeaders and depend on n alone, so each run gets the same
// sheet. Row 21 has code S-000021, the name at index 3 followed by 21, mobile 09120000021, tel
// 02100000021, a description (21 divides by 3), the city at index 1, active "No" (21 divides by 7)
// and percent 1.
QStringList sheetRow(int n)
{
    // Static, because the function runs once per row and the lists need building only once.
    static const QStringList names {u"کریمی"_s, u"احمدی"_s, u"فروشگاه رضایی"_s, u"بازار نوری"_s,
                                    u"عطاری حسینی"_s, u"پخش تهرانی"_s};
    static const QStringList cities {u"تهران"_s, u"سنندج"_s, u"اربیل"_s, u"Shiraz"_s};
    return {u"S-%1"_s.arg(n, 6, 10, QChar(u'0')),
            names.at(n % names.size()) + u' ' + QString::number(n),
            u"0912%1"_s.arg(n, 7, 10, QChar(u'0')),
            u"021%1"_s.arg(n % 10'000'000, 8, 10, QChar(u'0')),
            u"c%1@example.com"_s.arg(n),
            n % 3 == 0 ? u"مشتری عمده"_s : QString(),
            cities.at(n % cities.size()),
            n % 7 == 0 ? u"No"_s : u"Yes"_s,
            QString::number(n % 20)};
}

// The XML-escaped text.
QByteArray xmlText(const QString &text)
{
    // Qt's HTML escaping turns <, >, & and the double quote into entities that XML defines too, so
    // the result is valid element text.
    return text.toHtmlEscaped().toUtf8();
}

// The archive must already be open for creating. Entries are written one after another, each
// opened, filled and closed here.
void addEntry(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile file(&zip);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
    file.write(bytes);
    // The entry has to be finished before the next one can be opened in the same archive.
    file.close();
}

// Both arguments count from 0, the reference from A and 1: column 8 of row 1 is "I2".
QString cellReference(int column, int row)
{
    QString letters;
    // Letters have no zero digit, hence the c - 1 in both the remainder and the division. Column
    // 27 starts with c = 28: 27 % 26 gives B, then c = 1 gives A, so the result is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// A workbook of one sheet: the headers, then `rows` customers; the last column a number, the
// others shared strings.
void writeWorkbook(const QString &path, int rows)
{
    // The hash finds a text's number quickly, while the list keeps the texts in number order for
    // the shared strings part. Both must grow together.
    QHash<QString, int> index;
    QStringList strings;
    // Gives a text its number in the shared strings, adding it when new. The nine headers take 0
    // to 8, row 1 takes 9 to 15 with "Yes" as 15, and row 2's "Yes" is 15 again.
    const auto shared = [&](const QString &text) {
        auto it = index.constFind(text);
        if (it != index.cend())
            return *it;
        strings.append(text);
        return *index.insert(text, int(strings.size() - 1));
    };
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData>";
    // Row 0 is the header row, so the sheet holds rows + 1 rows; bareRead returns that many.
    for (int r = 0; r <= rows; ++r) {
        const QStringList cells = r == 0 ? sheetHeaders : sheetRow(r);
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < cells.size(); ++c) {
            // An empty cell is left out altogether. In row 1 the description in F is missing and
            // the city still says G2, so a reader must place cells by reference, not by counting
            // them.
            if (cells.at(c).isEmpty())
                continue;
            const QByteArray ref = cellReference(c, r).toLatin1();
            // The header of the last column is text and stays a shared string, hence the test for
            // r > 0. Below it the cell holds the digits themselves, without a type attribute.
            if (r > 0 && c == cells.size() - 1)
                sheet += "<c r=\"" + ref + "\"><v>" + cells.at(c).toLatin1() + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>"
                    + QByteArray::number(shared(cells.at(c))) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // Built after the sheet, because the loop above is what fills the list of strings.
    QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "uniqueCount=\""
        + QByteArray::number(strings.size()) + "\">";
    for (const QString &s : std::as_const(strings))
        sst += "<si><t>" + xmlText(s) + "</t></si>";
    sst += "</sst>";

    // Whatever stands at the path goes first, so the archive starts from nothing.
    QFile::remove(path);
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    // Declares the content type of each part. A further part, such as a second sheet, needs an
    // entry here as well as a relationship.
    addEntry(zip, u"[Content_Types].xml"_s,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/"
             "vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
    addEntry(zip, u"_rels/.rels"_s,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet's r:id has to match the Id of the worksheet relationship in the next entry, since
    // that is how a reader gets from the sheet's name to its part.
    addEntry(zip, u"xl/workbook.xml"_s,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // These targets are relative to the xl folder, where the workbook part lies.
    addEntry(zip, u"xl/_rels/workbook.xml.rels"_s,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
             "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://"
             "schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
             "Target=\"sharedStrings.xml\"/></Relationships>");
    addEntry(zip, u"xl/sharedStrings.xml"_s, sst);
    addEntry(zip, u"xl/worksheets/sheet1.xml"_s, sheet);
    // Closing writes the archive's central directory, by which a reader finds the entries.
    zip.close();
}

// Writes each size once per process and afterwards returns the same path, so repetitions read the
// same file. Callers ask for it before their timers start.
QString workbookOf(int rows)
{
    static QHash<int, QString> made;
    if (!made.contains(rows)) {
        const QString path = benchFolder().filePath(u"customers-%1.xlsx"_s.arg(rows));
        writeWorkbook(path, rows);
        made.insert(rows, path);
    }
    return made.value(rows);
}

// ---- The bare reader ----

QByteArray entryBytes(QuaZip &zip, const QString &name)
{
    // A QuaZipFile opened for reading on an archive reads the archive's current entry, so the
    // entry is chosen first. The whole content is unpacked into memory.
    zip.setCurrentFile(name);
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The first sheet's rows as texts, a shared string by its index, nothing checked.
QList<QStringList> bareRead(const QString &path)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    QStringList strings;
    {
        // The strings come before the sheet, whose cells refer to them by number. The inner scope
        // frees this reader and its bytes before the sheet is unpacked.
        QXmlStreamReader xml(entryBytes(zip, u"xl/sharedStrings.xml"_s));
        while (!xml.atEnd()) {
            // Each t counts as one string, which fits the workbooks written here with one t per
            // si. A string split into several runs would shift the numbers after it.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                strings.append(xml.readElementText());
        }
    }
    QList<QStringList> rows;
    QXmlStreamReader xml(entryBytes(zip, u"xl/worksheets/sheet1.xml"_s));
    QStringList row;
    int column = 0;
    bool sharedCell = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                row.clear();
            } else if (name == u"c") {
                const auto attributes = xml.attributes();
                const QStringView ref = attributes.value(u"r"_s);
                // Turns the letters of the reference back into a column counted from 0, the
                // reverse of cellReference. "G2" gives 7, then 6 after the decrement; "AB1" gives
                // 1 * 26 + 2 = 28, then 27. The first digit ends the loop.
                column = 0;
                for (const QChar ch : ref) {
                    if (ch < u'A' || ch > u'Z')
                        break;
                    column = column * 26 + (ch.unicode() - u'A' + 1);
                }
                --column;
                sharedCell = attributes.value(u"t"_s) == u"s";
            } else if (name == u"v") {
                // Reads on to the end of the v element, so the loop never meets that end tag
                // itself.
                const QString value = xml.readElementText();
                // Fills the places of cells the sheet left out. With A to E read and G next, the
                // row grows from 5 to 7 texts and F stays empty. Cells missing at the end of a row
                // leave it shorter.
                while (row.size() <= column)
                    row.append(QString());
                row[column] = sharedCell ? strings.at(value.toInt()) : value;
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            rows.append(row);
        }
    }
    return rows;
}

// ---- The load ----

QFileDialog *openSheetDialog()
{
    // The page opens the dialog itself, so it is looked for among the visible top-level widgets by
    // object name. Null means it is not there yet, and pageLoad asks again.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == u"sheetOpenDialog" && top->isVisible())
            return qobject_cast<QFileDialog *>(top);
    return nullptr;
}

// Times are in seconds. ok stays false when the dialog or the table did not come in time, and the
// caller then drops the whole run.
struct LoadFigures
{
    double stall = 0;
    double stallCpu = 0;
    bool ok = false;
};

// The page's load of the file: the load command, the dialog answered, then the clock and the
// watch from that answer until the page shows the table.
LoadFigures pageLoad(TurnTimer &timer, const QString &path, int rows)
{
    LoadFigures figures;
    PageScope page;
    auto *import = new CustomerExcelImportPage(page.context());
    page.add(import);
    // Lets the events waiting after the page's creation run now, so that they do not fall into the
    // measured time.
    QCoreApplication::processEvents();
    QAbstractButton *load = import->frame()->button(import->tag(u"load"_s));
    load->click();
    QFileDialog *dialog = nullptr;
    // Giving up here happens before the timer and the watch start.
    if (!waitFor([&] { return (dialog = openSheetDialog()) != nullptr; }, 10'000))
        return figures;
    dialog->selectFile(path);
    StallWatch watch;
    watch.start();
    timer.start();
    // accept is a protected slot of QFileDialog, so it is called by name. The dialog lives in this
    // thread, so the slot runs before the call returns, with the clock already going.
    QMetaObject::invokeMethod(dialog, "accept");
    const bool shown = waitFor(
        [&] {
            // All three must hold: the table read, the command over, and the grid's model showing
            // each customer. The header row is not among them, so the count is rows, not rows + 1.
            return import->state().table->loaded && !import->state().running
                && import->frame()->grid()->model()->displayedCount() == rows;
        },
        600'000);
    timer.stop();
    // The watch is stopped first and only then asked for the processor time of its longest stall.
    figures.stall = watch.stop();
    figures.stallCpu = watch.longestCpu();
    figures.ok = shown;
    // Taking the page down comes after the timing, and the events it leaves are run here rather
    // than in the next side's turn.
    delete import;
    QCoreApplication::processEvents();
    return figures;
}

void loadInTurns(benchmark::State &state)
{
    useLocalRoad();
    const QString path = workbookOf(loadRows);
    Turns turns;
    std::vector<double> stalls, stallCpus;
    for (auto _ : state) {
        turns.beginIteration();
        LoadFigures figures;
        qsizetype bareRows = 0;
        const auto bare = [&] {
            turns.floor.start();
            // The rows are a temporary that dies at the end of this statement, so the floor's time
            // includes freeing them.
            bareRows = bareRead(path).size();
            turns.floor.stop();
        };
        // The two tests around pageLoad are opposites, so the bare read runs once per iteration,
        // either before or after the page.
        if (!turns.oursFirst)
            bare();
        figures = pageLoad(turns.ours, path, loadRows);
        if (turns.oursFirst)
            bare();
        turns.endIteration(state);
        // The bare reader counts the header row too: 100 001 rows against the page's 100 000. A
        // failed run returns before the report, so no ratio comes from a partial load.
        if (!figures.ok || bareRows != loadRows + 1) {
            state.SkipWithError("the sheet was not loaded whole");
            return;
        }
        stalls.push_back(figures.stall);
        stallCpus.push_back(figures.stallCpu);
    }
    turns.report(state);
    // The stalls are kept in seconds and reported in milliseconds.
    state.counters["stall_ms"] = medianOf(stalls) * 1e3;
    state.counters["stall_cpu_ms"] = medianOf(stallCpus) * 1e3;
}

// ---- The add/edit command ----

Profile managerUser()
{
    Profile user = guestProfile();
    user.username = u"manager"_s;
    user.appRole = AppRoles::MANAGER;
    return user;
}

// A fresh server (its sample data only) and a fresh local copy, connected and ONLINE.
std::unique_ptr<QTemporaryDir> freshServerAndCopy()
{
    // The server is started again on the port it already had, so its address stays the same.
    const int port = g_peer->port();
    if (!g_peer->start(port))
        return nullptr;
    closeLocalDatabase();
    // The caller must hold the returned folder for as long as the local database is in use,
    // because QTemporaryDir deletes it when destroyed.
    auto dir = std::make_unique<QTemporaryDir>();
    openDatabaseInstance(dir->path(), localCollectionSchemas());
    apiEnvironment().workMode = [] { return WorkMode::Both; };
    // The connection state is set by hand, so the run does not wait for a check to find the
    // server.
    connectionState().serverReachable.setValue(true);
    connectionState().currentSyncState = SyncState::ONLINE;
    return dir;
}

// The command as the customer import page runs it: the file read into the page's table, then
// add/edit over it with the page's services.
int addEditOurs(const QString &path)
{
    auto read = readSheetTable(path, customerSheetColumns());
    // Any other alternative means the sheet was not read. The -1 can never equal the number of
    // rows, so the caller reports it as a failure.
    if (!std::holds_alternative<SheetTable>(read))
        return -1;
    auto table = std::make_shared<SheetTable>(std::move(std::get<SheetTable>(read)));
    // pageLoad waits for this same flag on the page's table; without a page here it is set by
    // hand.
    table->loaded = true;
    const CustomerSheetServices services {
        CustomerRepository(), CustomerRemoteSource(), ItemGroupRepository(),
        std::make_shared<DocRepository>(std::make_shared<LocalDocStore>())};
    // Runs an event loop until the coroutine has finished, so the caller's timer covers the whole
    // command.
    const SheetRunOutcome outcome
        = QCoro::waitFor(addOrUpdateCustomersFromSheet(table, services));
    return outcome.errors == 0 ? outcome.added : -1;
}

// The fields the customer operations ask back.
QString customerFields()
{
    // The pieces join into one text, so each ends with a space to keep the last word apart from
    // the next piece's first.
    return u"id docID accountRef name code latitudes longitudes position mobile groupRef "
           "description active rating placeRef nationalCode updateDate dateSendSms dateCreate "
           "tel email visitorRef priceType typeRef Type { id name value part } account { id name "
           "first debtor creditor remain codingRef refTable refID currencyRef } Visitor { id "
           "name } visitorPercent VisitLast { id date dateNext stayingTime typeRef status "
           "visitorRef customerRef description latitudes longitudes position } Image { id "
           "filename } Group { id part name value } addresses addressPrintFormat transaction { "
           "id debtor creditor }"_s;
}

// The bare loop: the file read the bare way, one CustomerCreate POST per row with the row's
// fields, each answer awaited before the next.
int addEditBare(const QString &path)
{
    const QList<QStringList> rows = bareRead(path);
    // A file without rows gives empty headers here, the loop below does not run, and the result is
    // 0.
    const QStringList headers = rows.value(0);
    const QString text = u"mutation CustomerCreate($Customer: CreateCustomerDto!) {\n"
                         "  CustomerCreate(newCustomerData: $Customer) { "_s
        + customerFields() + u" }\n}\n"_s;
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(g_peer->address() + u"/graphql"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("Authorization", "Bearer " + test::PeerServer::token().toUtf8());
    int made = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        QJsonObject customer;
        // A row may be shorter than the headers, since cells missing at its end are not filled in.
        for (qsizetype c = 0; c < row.size() && c < headers.size(); ++c) {
            const QString &key = headers.at(c);
            const QString &value = row.at(c);
            // Empty cells are not sent at all. The city is no field of the customer itself and
            // goes into addresses below.
            if (value.isEmpty() || key == u"city")
                continue;
            // The sheet's texts become the JSON types sent: "Yes" is true and anything else false,
            // the percent a number, the rest strings.
            if (key == u"active")
                customer.insert(key, value == u"Yes");
            else if (key == u"visitorPercent")
                customer.insert(key, value.toDouble());
            else
                customer.insert(key, value);
        }
        // 6 is the place of "city" in sheetHeaders and must follow any change of order there. A
        // row too short for it gives an empty text.
        customer.insert(u"addresses"_s, QJsonObject {{u"city"_s, row.value(6)}});
        const QJsonObject body {{u"query"_s, text},
                                {u"operationName"_s, u"CustomerCreate"_s},
                                {u"variables"_s, QJsonObject {{u"Customer"_s, customer}}}};
        QNetworkReply *reply
            = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The reply signals finished from the event loop, which does not turn between the post and
        // exec, so the signal cannot be missed.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        // Counts only an answer with a positive id. One that is not JSON, or lacks the data, reads
        // as 0 and is not counted.
        made += answer.value(u"data"_s)[u"CustomerCreate"_s][u"id"_s].toInt() > 0 ? 1 : 0;
    }
    return made;
}

void addEditInTurns(benchmark::State &state)
{
    // Set once for all iterations. The bare side does not depend on it, as it sends the server's
    // own token.
    setCurrentUser(managerUser());
    const QString path = workbookOf(addRows);
    Turns turns;
    for (auto _ : state) {
        turns.beginIteration();
        int ours = 0, bare = 0;
        const auto runOurs = [&] {
            // The set-up stays outside the timer, and the folder is held until the side has ended.
            const auto copy = freshServerAndCopy();
            turns.ours.start();
            ours = addEditOurs(path);
            turns.ours.stop();
        };
        const auto runBare = [&] {
            // The other side may just have made the same customers, so this one also needs a
            // server and a local copy without them.
            const auto copy = freshServerAndCopy();
            turns.floor.start();
            bare = addEditBare(path);
            turns.floor.stop();
        };
        if (turns.oursFirst) {
            runOurs();
            runBare();
        } else {
            runBare();
            runOurs();
        }
        turns.endIteration(state);
        // Both sides must make each customer; otherwise the two times would stand for different
        // amounts of work.
        if (ours != addRows || bare != addRows) {
            state.SkipWithError(
                QByteArray("not every customer was made: ours " + QByteArray::number(ours)
                           + ", bare " + QByteArray::number(bare))
                    .constData());
            return;
        }
    }
    turns.report(state);
}

} // namespace

// With manual time the library takes the time given to it in the loop, so writing the workbook and
// building pages do not count. The iterations are fixed, so it does not choose their number
// itself.
BENCHMARK(loadInTurns)
    ->Name("sheets/load/100000")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(addEditInTurns)
    ->Name("sheets/addEdit/10000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The logging rules go into the environment before the application starts, and rules set by the
// caller are kept.
int main(int argc, char **argv)
{
    // The offscreen platform warns at every window shown.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");
    return runAgainstPeer<QApplication>(argc, argv, g_peer, {});
}
