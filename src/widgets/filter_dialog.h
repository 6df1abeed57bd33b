#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kv {

// How tall a report's filter box is: two thirds of the screen, or for the responsive kind
// the full height on narrow layouts.
enum class FilterBoxKind { Responsive, TwoThirds };

// The box's size for a screen (the application window) of the given size: as wide as the
// screen, two thirds of its height unless responsive and narrow.
QSize filterDialogBoxSize(QSize screen, FilterBoxKind kind);

// The box that holds a report's filter view inside its dialog, without padding.
class FilterDialogBox : public QWidget
{
    Q_OBJECT

public:
    explicit FilterDialogBox(QWidget *parent = nullptr);
    FilterBoxKind kind() const { return m_kind; }
    void setKind(FilterBoxKind kind);
    // The size of the application window the box is measured against.
    QSize screenSize() const { return m_screen; }
    void setScreenSize(QSize screen);
    QWidget *filterView() const { return m_view; }
    // Takes the view over, in place of the one before.
    void setFilterView(QWidget *view);
    QSize sizeHint() const override { return m_size; }

private:
    void updateSize();

    QPointer<QWidget> m_view;
    FilterBoxKind m_kind = FilterBoxKind::Responsive;
    QSize m_screen {1100, 800};
    QSize m_size;
};

// A modal dialog whose content is framed by the shared dialog panel. The content closes it
// with a value through closeWith(); Escape or the window's close give no value.
class DialogRoute : public QDialog
{
    Q_OBJECT

public:
    DialogRoute(QWidget *content, QWidget *parent = nullptr);

    // Closes the dialog route that holds the widget with the value; false when the widget
    // is in none.
    static bool closeWith(QWidget *inside, const QVariant &value);
    void closeWithValue(const QVariant &value);

    QWidget *content() const { return m_content; }
    void reject() override;

Q_SIGNALS:
    void answered(std::optional<QVariant> value);

private:
    QWidget *m_content;
    bool m_finished = false;
};

// Opens the content in a dialog route over the application window of the context and
// returns at once; the route deletes itself after answering.
DialogRoute *openDialogRoute(QWidget *context, QWidget *content);
QCoro::Task<std::optional<QVariant>> showDialogRoute(QWidget *context, QWidget *content);

// A report's filter dialog: the filter view in its box. True only when the view closed it
// with true (the report then takes its own copy of the working filter and reloads); Cancel,
// false and a dismissal give false.
DialogRoute *openFilterDialog(QWidget *context, QWidget *filterView, FilterBoxKind kind);
QCoro::Task<bool> showFilterDialog(QWidget *context, QWidget *filterView, FilterBoxKind kind);

// The "Filters" dialog of the monthly account report: an empty body, Cancel answers false
// and OK true (the report then resets its paging and reloads).
DialogRoute *openMonthlyFilterDialog(QWidget *context);
QCoro::Task<bool> showMonthlyFilterDialog(QWidget *context);

} // namespace kv
