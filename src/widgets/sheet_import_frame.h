#pragma once

// The body both spreadsheet import pages share: the loaded table in a grid (or, before a load,
// the text that says how to begin), a status line for the command that runs, and the column of
// round command buttons at the trailing bottom corner.

#include "widgets/sheet_exchange.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace kv {

class DataGrid;

struct SheetCommand
{
    QString tag; // the button's object name, unique on the page
    QString label; // its tooltip and accessible name
    QIcon icon;
    QColor colour; // invalid: the theme's
};

class SheetImportFrame : public QWidget
{
    Q_OBJECT

public:
    explicit SheetImportFrame(const QList<SheetCommand> &commands, QWidget *parent = nullptr);

    // Shows the table: the empty text while it is not loaded, else a grid built from it, each
    // column titled through `title` (the header itself when it gives the empty text). Columns
    // of values past the last header have no title. The grid of a table of 5 000 rows or more
    // is made off the interface thread and shown when ready (what was shown stays until then);
    // a later call wins over one still being made.
    void showTable(const SheetTable &table, const std::function<QString(const QString &)> &title);
    DataGrid *grid() const { return m_grid; }
    QLabel *emptyText() const { return m_empty; }
    QAbstractButton *button(const QString &tag) const { return m_buttons.value(tag); }

    // While a command runs the other commands wait: every button but the always-free ones
    // (`free`, the close) is disabled, and the status line says how far it is.
    void setRunning(bool running, const QStringList &free = {});
    void setProgressText(const QString &text);
    QLabel *progressText() const { return m_progress; }

Q_SIGNALS:
    void commandTriggered(const QString &tag);

private:
    QStackedLayout *m_stack = nullptr;
    QLabel *m_empty = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_progress = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    int m_showGeneration = 0;
};

} // namespace kv
