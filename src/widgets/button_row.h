#pragma once

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace kv {

// One entry of a button row or an icon choice strip; the row reports a tap by the entry's
// place in the list.
struct MenuEntry
{
    QIcon icon;
    QString label;
    int value = 0;
    bool selected = false;
    bool showLabel = false;
    bool secondButton = false; // a small second button for the entry's other action
};

// A row of small icon-and-label buttons.
class ButtonRow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool labelsOnWide = false; // every label shows in windows wider than 700, when they fit
        bool padded = false;
        bool endSpace = false; // room at the end for a floating button
    };

    explicit ButtonRow(QWidget *parent = nullptr);

    const QList<MenuEntry> &entries() const { return m_entries; }
    void setEntries(const QList<MenuEntry> &entries);
    Options options() const { return m_options; }
    void setOptions(const Options &options);

    // Whether the label of an entry shows in a window of the given width.
    bool labelShown(int entry, int windowWidth) const;
    // Whether every label fits beside the search field in a window of that width.
    bool labelsFit(int windowWidth) const;
    QList<QLabel *> labels() const { return m_labels; }
    QList<QToolButton *> buttons() const { return m_buttons; }

Q_SIGNALS:
    void tapped(int entry);
    void secondTapped(int entry);

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();
    void select(int entry);
    void refresh();

    QList<MenuEntry> m_entries;
    Options m_options;
    QHBoxLayout *m_row;
    QList<QLabel *> m_labels;
    QList<QToolButton *> m_buttons;
};

} // namespace kv
