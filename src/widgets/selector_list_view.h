#pragma once

// The shared picker list: a search field, the entries of one picker list as a paged grid of
// tiles, and "Cancel" and "New" below. Shown in a dialog it closes on a choice and the chosen
// entry is the dialog's answer (openSelectorPicker); embedded, the owner hears selected().

#include "api/picker_notifier.h"
#include "models/media_enums.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kv {

struct SelectorListOptions
{
    bool showAll = true; // copied into the list's showAll when the view starts
    bool showNone = false; // copied into the list's showNone when the view starts
    bool showNewButton = false;
    bool showCancelButton = true;
    // Tiles 255 high with the entry's image, 140 without.
    bool showImage = false;
    MediaFieldname imageKind = MediaFieldname::productcategory;
    // Off: a click chooses and a double click only selects; on: the other way round.
    bool selectOnDoubleTap = false;
    // Each tile offers "Add" to administrators (addRequested).
    bool showAddButton = false;
    // Each tile offers "Edit" (and F2) to administrators (editRequested); off where nothing
    // edits the entries, so no control stands there that does nothing.
    bool showEditButton = true;
    QString title; // shown centred above the tiles when not empty
    std::optional<QColor> backgroundColor;
};

// The entries of a picker list as rows; the display text is the tile's: the name, the item
// count in parentheses on its own line when above 0, then the description.
class SelectorTileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = Qt::UserRole, NameRole, CountRole, DescriptionRole };

    explicit SelectorTileModel(PickerNotifierCore *notifier, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QPointer<PickerNotifierCore> m_notifier;
    QList<PickerEntry> m_entries;
};

// Draws a tile and knows where its buttons lie.
class SelectorTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Button { None, Edit, Add, Image };

    SelectorTileDelegate(const SelectorListOptions &options, bool administrator,
                         QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The button of a tile at a point of the tile's rectangle.
    Button buttonAt(const QRect &tile, const QPoint &point, Qt::LayoutDirection direction) const;

    static constexpr int tileWidth = 150;
    static constexpr int spacing = 5;
    int tileHeight() const { return m_options.showImage ? 255 : 140; }

private:
    QRect buttonRect(const QRect &tile, Button button, Qt::LayoutDirection direction) const;

    SelectorListOptions m_options;
    bool m_administrator;
};

class SelectorListView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;

    SelectorListView(PickerNotifierCore *notifier, SelectorListOptions options = {},
                     QWidget *parent = nullptr);

    PickerNotifierCore *notifier() const { return m_notifier; }
    const SelectorListOptions &options() const { return m_options; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *newButton() const { return m_new; }
    // The error of the last page, else "No More Items Found!" once the list has ended.
    QLabel *statusLabel() const { return m_status; }

    // Restarts the list from its first page with the search text as it stands.
    void reload();

Q_SIGNALS:
    // The choosing gesture (click, double click with selectOnDoubleTap, Enter); a dialog
    // closes on it. selected() follows.
    void chosen(int row);
    // Every click or double click on an entry, and each choice.
    void selected(int row);
    void cancelRequested();
    void newRequested();
    void editRequested(int row);
    void addRequested(int row);
    void imageRequested(int row, MediaFieldname kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int row);
    void fetchMoreIfNearEnd();
    void requestPage(int key);
    void showStatus();

    QPointer<PickerNotifierCore> m_notifier;
    SelectorListOptions m_options;
    QLineEdit *m_search;
    QListView *m_list;
    SelectorTileDelegate *m_delegate;
    QLabel *m_status;
    QPushButton *m_cancel;
    QPushButton *m_new;
    std::optional<int> m_pending; // the page key being fetched
    quint64 m_request = 0; // counts the page requests; the last one is m_pending
    bool m_chooseWhenLoaded = false; // Enter came while the first page was on its way
};

// The picker list as a page of its own: a choice closes it with that entry, "Cancel" and
// Escape close it without one.
class SelectorPickerDialog : public QDialog
{
    Q_OBJECT

public:
    SelectorPickerDialog(PickerNotifierCore *notifier, SelectorListOptions options = {},
                         QWidget *parent = nullptr);
    SelectorListView *view() const { return m_view; }
    std::optional<int> chosenRow() const { return m_chosenRow; }
    // Called with the chosen row before the dialog closes, while the row still names it.
    void setChoiceHandler(std::function<void(int row)> handler) { m_onChoice = std::move(handler); }

private:
    SelectorListView *m_view;
    std::optional<int> m_chosenRow;
    std::function<void(int)> m_onChoice;
};

// Opens the dialog and waits until it is closed or destroyed.
QCoro::Task<void> runSelectorDialog(QPointer<SelectorPickerDialog> dialog);

// Opens the picker list of a notifier over the calling screen and answers the chosen entry,
// or nothing when it was closed without one. The notifier must outlive the dialog.
template<typename N>
QCoro::Task<std::optional<typename N::Entry>> openSelectorPicker(QWidget *context, N *notifier,
                                                                 SelectorListOptions options = {})
{
    using Entry = typename N::Entry;
    auto answer = std::make_shared<std::optional<Entry>>();
    QPointer<SelectorPickerDialog> dialog = new SelectorPickerDialog(
        notifier, std::move(options), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setChoiceHandler([answer, notifier = QPointer<N>(notifier)](int row) {
        if (notifier && row >= 0 && row < notifier->state().items.size())
            *answer = notifier->state().items.at(row);
    });
    co_await runSelectorDialog(dialog);
    co_return *answer;
}

} // namespace kv
