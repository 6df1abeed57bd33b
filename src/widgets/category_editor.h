#pragma once

// The small editor of one entry of a selector list (a category, a product group, a lookup
// entry): its name and colour, saved or deleted through the list's own calls. Only
// administrators and managers reach it (the list's Edit and New), and Delete asks first.

#include "models/api_result.h"
#include "widgets/selector_list_view.h"

#include <QDialog>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// What the editor shows of an entry: id 0 for a new one.
struct CategoryEditorEntry
{
    qint64 id = 0;
    QString name;
    qint64 color = 0xFFFFFFFFLL; // ARGB
};

// The list's calls; each answers the failure's text, empty when it went well.
struct CategoryEditorCalls
{
    std::function<QCoro::Task<QString>(QString name, qint64 color)> save;
    std::function<QCoro::Task<QString>()> remove;
};

class CategoryEditor : public QDialog
{
    Q_OBJECT

public:
    CategoryEditor(CategoryEditorEntry entry, CategoryEditorCalls calls,
                   QWidget *parent = nullptr);

    const CategoryEditorEntry &entry() const { return m_entry; }
    qint64 workingColor() const { return m_color; }
    void setWorkingColor(qint64 argb);

    QLineEdit *nameField() const { return m_name; }
    // The required message under the name; hidden while the name is fine.
    QLabel *nameError() const { return m_nameError; }
    QLabel *idLabel() const { return m_idLabel; }
    QPushButton *colorTile() const { return m_colorTile; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Null for a new entry.
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

    // A blank name is refused beside the field; otherwise the name as typed and the working
    // colour are saved, and the editor closes on success (an error keeps it open).
    QCoro::Task<void> save();
    // Asks first; on Yes removes the entry and closes, whatever the answer.
    QCoro::Task<void> remove();
    // Opens the palette; a colour chosen there becomes the working colour.
    void pickColor();

Q_SIGNALS:
    // After a save or a removal that the list accepted.
    void saved();
    void removed();

private:
    void paintTile();

    CategoryEditorEntry m_entry;
    CategoryEditorCalls m_calls;
    qint64 m_color;
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_colorTile = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    bool m_working = false;
};

// The colours the editor offers: the primary and accent palettes.
QList<QColor> categoryPaletteColors();

// The calls of an entry of a picker list: Save creates (id 0) or updates the entry carrying
// the new name and colour, Delete removes it; each changes the list only on success.
template<typename N> CategoryEditorCalls categoryEditorCalls(N *notifier, typename N::Entry entry)
{
    using Entry = typename N::Entry;
    QPointer<N> list(notifier);
    const auto failure = [](const ApiResult<Entry> &answer) {
        return apiResultHasNoError(answer) ? QString() : errorMessageOf(answer);
    };
    CategoryEditorCalls calls;
    calls.save = [list, entry, failure](QString name, qint64 color) -> QCoro::Task<QString> {
        if (!list)
            co_return QStringLiteral("not available");
        Entry sent = entry;
        sent.name = name;
        if constexpr (requires { sent.color; })
            sent.color = color;
        // A named task: g++ 12 frees a temporary one of a conditional twice.
        QCoro::Task<ApiResult<Entry>> call
            = sent.id != 0 ? list->updateEntry(sent) : list->addEntry(sent);
        const ApiResult<Entry> answer = co_await call;
        co_return failure(answer);
    };
    calls.remove = [list, entry, failure]() -> QCoro::Task<QString> {
        if (!list)
            co_return QStringLiteral("not available");
        const ApiResult<Entry> answer = co_await list->removeEntry(entry);
        co_return failure(answer);
    };
    return calls;
}

template<typename Entry> CategoryEditorEntry categoryEditorEntry(const Entry &entry)
{
    CategoryEditorEntry e {entry.id, entry.name};
    if constexpr (requires { entry.color; })
        e.color = entry.color;
    return e;
}

// Opens the editor over the context for an entry of the list (a new entry: id 0); it
// deletes itself once closed.
template<typename N>
CategoryEditor *openCategoryEditor(QWidget *context, N *notifier, typename N::Entry entry)
{
    auto *editor = new CategoryEditor(categoryEditorEntry(entry),
                                      categoryEditorCalls(notifier, entry),
                                      context ? context->window() : nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    return editor;
}

// The reduced copy of the selector list: "All" as the caller says, "NONE", New and images as
// options; Cancel always; no title, no Add, and a double click does nothing.
class SelectorListViewLite : public SelectorListView
{
    Q_OBJECT

public:
    SelectorListViewLite(PickerNotifierCore *notifier, bool showAll, bool showNone = false,
                         bool showNewButton = false, bool showImages = false,
                         MediaFieldname mediaKind = MediaFieldname::productcategory,
                         QWidget *parent = nullptr);
};

// Edit and New of a list open the editor on its entry; for a picker list whose entries are
// records with an id, a name and perhaps a colour. New makes an entry through `newEntry`.
template<typename N>
void editEntriesOf(SelectorListView *view, N *notifier,
                   std::function<typename N::Entry()> newEntry = {})
{
    QPointer<N> list(notifier);
    QObject::connect(view, &SelectorListView::editRequested, view, [view, list](int row) {
        if (list && row >= 0 && row < list->state().items.size())
            openCategoryEditor(view, list.data(), list->state().items.at(row));
    });
    QObject::connect(view, &SelectorListView::newRequested, view, [view, list, newEntry] {
        if (!list)
            return;
        using Entry = typename N::Entry;
        openCategoryEditor(view, list.data(), newEntry ? newEntry() : Entry {});
    });
}

} // namespace kv
