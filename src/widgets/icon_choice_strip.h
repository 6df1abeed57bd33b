#pragma once

#include "widgets/button_row.h"

#include <QWidget>

class QGridLayout;
class QToolButton;

namespace kv {

// A grid of large icon cards. A tap, or a double tap, may close the dialog around it with
// the entry's value; either is reported by the entry's place in the list.
class IconChoiceStrip : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool closeOnChoice READ closesOnChoice WRITE setCloseOnChoice)
public:
    struct Options
    {
        int maxCellWidth = 135;
        int cellHeight = 130;
    };

    explicit IconChoiceStrip(QWidget *parent = nullptr);

    const QList<MenuEntry> &entries() const { return m_entries; }
    void setEntries(const QList<MenuEntry> &entries);
    bool closesOnChoice() const { return m_close; }
    void setCloseOnChoice(bool close) { m_close = close; }
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    QList<QToolButton *> cells() const { return m_cells; }
    void tap(int entry);
    void doubleTap(int entry);

Q_SIGNALS:
    void tapped(int entry);
    void doubleTapped(int entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void closeWith(int entry);

    QList<MenuEntry> m_entries;
    bool m_close = false;
    Options m_options;
    QWidget *m_content;
    QGridLayout *m_grid;
    QList<QToolButton *> m_cells;
};

} // namespace kv
