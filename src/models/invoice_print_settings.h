#pragma once

// The four invoice print templates: what a printout shows and on which paper, each stored as
// JSON under its key (invoicePrintTemplate_1 to _4) locally and, when remote print settings are
// on, as the server's setting row of that name.

#include "models/print_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <limits>
#include <vector>

namespace kv {

// Width, height and the four margins in points; an unbounded height is infinity (the rolls).
struct PageFormat
{
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    bool operator==(const PageFormat &) const = default;
};

PageFormat pageFormatOf(PrintPageSize size);

struct PrintAlignment
{
    int x = 1;
    int y = 0;
    bool operator==(const PrintAlignment &) const = default;
};

// One information item of the page header or of the block below the item table.
struct PrintTemplateSettings
{
    InfoPrintNames key = InfoPrintNames::customerName;
    QString label;
    int id = 0;
    double width = 10;
    bool show = true;
    PrintAlignment alignment;
    PositionType position = PositionType::row;
    bool operator==(const PrintTemplateSettings &) const = default;
};

// One column of the item table.
struct PrintColumn
{
    ColumnsPrintNames key = ColumnsPrintNames::name;
    QString title;
    int id = 0;
    double width = 10;
    bool show = true;
    PrintAlignment alignment;
    bool operator==(const PrintColumn &) const = default;
};

// The label of an item and the title of a column in the current language.
QString printInfoLabel(InfoPrintNames key);
QString printColumnTitle(ColumnsPrintNames key);
// The catalogue definitions, labels in the language of the first use.
PrintTemplateSettings printInfoDefinition(InfoPrintNames key);
PrintColumn printColumnDefinition(ColumnsPrintNames key);

// "Template 1" and "Template 2": the header and footer layouts.
QStringList templateLayoutNames();

struct InvoicePrintSettings
{
    QList<PrintColumn> printColumns;
    ServerSettingKeys templateKey = ServerSettingKeys::invoicePrintTemplate_1;
    QList<PrintTemplateSettings> printInfosDetails;
    QList<PrintTemplateSettings> printInfosHeader;
    QString headerTemplate = QStringLiteral("Template 1");
    QString footerTemplate = QStringLiteral("Template 1");
    bool printInstalmentOnOff = false;
    bool imageHeaderActive = false;
    bool showTimeinDate = true;
    double heightCalibration = 365;
    double rowheight = 20;
    double headerfontSize = 9;
    double footerfontSize = 9;
    double cellfontSize = 9;
    double inviceMarginR = 9;
    double inviceMarginL = 9;
    QString headerText;
    QString bodyText;
    QString signtureText;
    QString footerText;
    QString printername;
    QString printerlable;
    int printDirect = 0;
    int show = 0;
    PageFormat pageFormat = pageFormatOf(PrintPageSize::a5);
    PrintPageSize pageSize = PrintPageSize::a5;

    bool operator==(const InvoicePrintSettings &) const = default;
};

// A template of that key with the default lists and values.
InvoicePrintSettings defaultPrintSettings(ServerSettingKeys key);
void setPrintPageSize(InvoicePrintSettings &settings, PrintPageSize size);
// Applies a stored object: present keys of the right JSON type replace their field; an absent
// "pageSize" means A5. Lists keep their order and members; only "show" flags are read.
void readPrintSettings(InvoicePrintSettings &settings, const QJsonObject &json);
QJsonObject writePrintSettings(const InvoicePrintSettings &settings);

// The four templates of the run, built on first use; and the one that prints and is edited.
std::vector<InvoicePrintSettings> &invoicePrintTemplates();
InvoicePrintSettings &currentPrintTemplate();
int currentPrintTemplateIndex();
void setCurrentPrintTemplate(int index);

} // namespace kv
