#pragma once

// A form control that picks one record of a picker list: a bar showing the current value;
// typing in it or its search button opens a panel under it with the list's records, searched
// by the bar's text and paged on; a choice closes the panel, leaves the record's title in the
// bar and reports the record 100 ms later. The field takes only the keys it uses (arrow down
// into the panel, Enter and Escape in it); Tab and the window's shortcuts pass.

#include "api/picker_notifier.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLineEdit;
class QListView;
class QStandardItemModel;
class QToolButton;

namespace kv {

struct EntityPickerOptions
{
    QString label; // the hint of the bar
    QString initialText;
    QWidget *leadingButton = nullptr; // before the text
    QList<QWidget *> trailingButtons; // before the search button
    bool readOnly = false;
};

// The title a suggestion shows: the name, and " (count)" when the count is above 0.
QString entityPickerTitle(const PickerEntry &entry);

class EntityPickerField : public QFrame
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;
    static constexpr int reportDelayMs = 100;

    EntityPickerField(PickerNotifierCore *notifier, EntityPickerOptions options = {},
                      QWidget *parent = nullptr);
    ~EntityPickerField() override;

    QLineEdit *bar() const { return m_bar; }
    QToolButton *searchButton() const { return m_search; }
    QListView *panelList() const { return m_list; }
    bool isPanelOpen() const;
    void setText(const QString &text);
    // The owner shows the field again with its value: at the end of the current event the bar
    // holds the value's text, replacing one typed without a choice.
    void setValueText(const QString &text);
    QString text() const;
    void setReadOnly(bool readOnly);

    void openPanel();
    void closePanel();
    // The records behind the list changed (a first fill of the local copy ended): an open
    // panel asks for its first page again, so what was typed before is searched anew.
    void refresh();

Q_SIGNALS:
    // A record was chosen; reported reportDelayMs after the panel closed.
    void entityChosen(const kv::PickerEntry &entry);
    // The panel was closed without a choice.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEntries();
    void choose(int row);
    void placePanel();
    void fetchFirstPage();

    QPointer<PickerNotifierCore> m_notifier;
    EntityPickerOptions m_options;
    QLineEdit *m_bar = nullptr;
    QToolButton *m_search = nullptr;
    QPointer<QFrame> m_panel;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QList<PickerEntry> m_entries;
    bool m_fetching = false;
    QString m_valueText;
    bool m_resyncQueued = false;
};

} // namespace kv
