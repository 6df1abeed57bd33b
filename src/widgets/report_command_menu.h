#pragma once

// The shared controls of report pages: the command bar above a report and the summary tiles
// that show one figure each.

#include "widgets/button_row.h"

#include <QFrame>
#include <functional>

class QLabel;

namespace kv {

class SearchField;

struct ReportCommandMenuOptions
{
    QList<MenuEntry> entries;
    // The page's search: given, a search box stands before the entries and hands it what is
    // searched; left out where the page's query takes no search text, so that no box
    // searches nothing.
    std::function<void(const QString &)> onSearch;
    QWidget *leading = nullptr; // at the start of the row, before the entries
};

// The row of a report's command entries. A tap reports the entry's value, the second button
// of an entry its second action.
class ReportCommandMenu : public QFrame
{
    Q_OBJECT

public:
    explicit ReportCommandMenu(ReportCommandMenuOptions options, QWidget *parent = nullptr);

    ButtonRow *row() const { return m_row; }
    // Null without a search callback.
    SearchField *searchField() const { return m_search; }
    const QList<MenuEntry> &entries() const { return m_row->entries(); }
    // The labels of the entries in their order.
    QStringList labels() const;
    // Taps the entry with the label, as a click does; false when there is none.
    bool press(const QString &label, bool second = false);

Q_SIGNALS:
    void entryTapped(int value);
    void entrySecondTapped(int value);

private:
    ButtonRow *m_row;
    SearchField *m_search = nullptr;
};

// One figure: value text, caption, count, colour, icon, and a tap.
struct SummaryTileData
{
    QString value;
    QString caption;
    qint64 count = 0;
    QColor colour;
    QIcon icon;
    std::function<void()> onTap;
};

// The caption with its count in round brackets, in the profile's digits: "Sell (0)".
QString summaryTileCaption(const QString &caption, qint64 count);

// A card of one row: the icon badge, the caption with its count, the value badge.
class SummaryTile : public QFrame
{
    Q_OBJECT

public:
    explicit SummaryTile(SummaryTileData data, QWidget *parent = nullptr);
    const SummaryTileData &data() const { return m_data; }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *valueLabel() const { return m_value; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SummaryTileData m_data;
    QLabel *m_caption;
    QLabel *m_value;
};

// The report's card: the caption over four fifths of the width and "(count)" at the end, then
// a fixed badge and the value at the end side; the tile's own icon and colour are not shown.
class ReportSummaryTile : public QFrame
{
    Q_OBJECT

public:
    explicit ReportSummaryTile(SummaryTileData data, QWidget *parent = nullptr);
    const SummaryTileData &data() const { return m_data; }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *countLabel() const { return m_count; }
    QLabel *valueLabel() const { return m_value; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SummaryTileData m_data;
    QLabel *m_caption;
    QLabel *m_count;
    QLabel *m_value;
};

} // namespace kv
