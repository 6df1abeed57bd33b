#pragma once

// The account or category list a form opens as a modal selector: searched, then taken.

#include "desk_steps.h"
#include "widgets/selector_list_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QTest>

namespace kv::test {

// The search typed into the open selector, Enter once a row holds it, the selector closed.
inline bool pickFromSelector(const QString &search)
{
    SelectorPickerDialog *picker = nullptr;
    const auto open = [] { return qobject_cast<SelectorPickerDialog *>(QApplication::activeModalWidget()); };
    if (!QTest::qWaitFor([&] { return (picker = open()) != nullptr; }, 10000))
        return false;
    typeText(picker->view()->searchField(), search);
    if (!QTest::qWaitFor([&] {
            const auto *model = picker->view()->list()->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString().contains(search))
                    return true;
            return false;
        }, 10000))
        return false;
    QTest::keyClick(picker->view()->searchField(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return open() == nullptr; }, 5000);
}

} // namespace kv::test
