#pragma once

// What the screenshot tests share: the application's own look (theme, palette, font, icon
// theme) applied as start-up applies it, the check that a Kurdish picture shows no text of the
// Persian column, and the look check a person would make of a picture (`lookFaults`).

#include "app/theme.h"
#include "core/language_profile.h"
#include "core/texts.h"
#include "widgets/amount_line_edit.h"
#include "widgets/data_grid.h"
#include "widgets/icons.h"
#include "widgets/in_sight.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "test_paths.h"

namespace kv::test {

// Every Tr the interface asked for in this run whose Persian text differs from its Kurdish one.
inline QHash<QString, QString> &persianOnlyTexts()
{
    static QHash<QString, QString> texts; // Persian -> Kurdish
    return texts;
}

// Every Kurdish text the interface asked for in this run.
inline QSet<QString> &kurdishTexts()
{
    static QSet<QString> texts;
    return texts;
}

inline void watchTexts(const Tr &text)
{
    if (!text.fa.isEmpty() && text.fa != text.ku)
        persianOnlyTexts().insert(text.fa, text.ku);
    if (!text.ku.isEmpty())
        kurdishTexts().insert(text.ku);
}

// Whether the Persian words stand in the text only as part of a Kurdish text that holds them
// ("نرخی فروش" is Kurdish, though "فروش" is also Persian).
inline bool heldByKurdishText(const QString &text, const QString &persian)
{
    for (const QString &ku : std::as_const(kurdishTexts()))
        if (ku.contains(persian) && text.contains(ku))
            return true;
    return false;
}

// The light theme of the current theme colour and profile, at the default scale, with the icon
// theme set up as the application sets it up; and every text asked for from now on noted.
// Every name asked of namedIcon in this run.
inline QSet<QString> &askedIconNames()
{
    static QSet<QString> names;
    return names;
}

inline void watchIconName(const QString &name)
{
    askedIconNames().insert(name);
}

inline void applyApplicationLook()
{
    setTextWatcher(&watchTexts);
    setIconNameWatcher(&watchIconName);
    setUpIconTheme();
    QApplication::setLayoutDirection(currentProfile().textDirection);
    applyTheme(buildLightTheme());
}

// The texts a person can read in a widget tree: labels, buttons, entries (and their hints),
// list items and window titles.
inline QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    QList<const QWidget *> widgets {root};
    for (const QWidget *w : root->findChildren<QWidget *>())
        widgets.append(w);
    for (const QWidget *w : std::as_const(widgets)) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (w->isWindow() && !w->windowTitle().isEmpty())
            texts << w->windowTitle();
        if (auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (auto *entry = qobject_cast<const QLineEdit *>(w))
            texts << entry->text() << entry->placeholderText();
        else if (auto *box = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts of the tree that hold a Persian text of some Tr whose Kurdish text differs.
inline QStringList persianTextsShown(const QWidget *root)
{
    QStringList found;
    const QHash<QString, QString> &persian = persianOnlyTexts();
    for (const QString &text : visibleTexts(root)) {
        for (auto it = persian.cbegin(); it != persian.cend(); ++it) {
            // A Kurdish text may hold a short Persian one as a word of its own (one letter
            // for a weekday): only whole texts, or longer ones inside a text, count.
            if ((text == it.key()
                 || (it.key().size() >= 4 && text.contains(it.key())
                     && !text.contains(it.value())))
                && !heldByKurdishText(text, it.key())) {
                found << text + QStringLiteral(" ⟵ ") + it.key();
                break;
            }
        }
    }
    return found;
}

// ---- The look check

struct LookOptions
{
    // Texts shown as the data holds them (a user name, a telephone number): free of the digit
    // rule wherever they stand in a text.
    QStringList dataTexts;
};

namespace look {

inline QString describe(const QWidget *w, const QString &text)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u'#' + w->objectName();
    return name + QStringLiteral(" «") + text.left(60) + QStringLiteral("»");
}

inline bool sameWindow(const QWidget *root, const QWidget *w)
{
    return w == root || (root->isAncestorOf(w) && w->window() == root->window());
}

// Shown and not covered by another widget of the window (a drawer over the page).
inline bool showsIn(const QWidget *root, const QWidget *w)
{
    if (!sameWindow(root, w) || (w != root && !w->isVisibleTo(root)) || w->visibleRegion().isEmpty())
        return false;
    QWidget *window = root->window();
    const QRect shown = w->visibleRegion().boundingRect();
    const QPoint centre = w->mapTo(window, shown.center());
    const QWidget *top = window->childAt(centre);
    return !top || top == w || w->isAncestorOf(top) || top->isAncestorOf(w);
}

// Within a scroll area's viewport: clipped by it on purpose.
inline bool heldByScrollArea(const QWidget *root, const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && p != root->window(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    }
    return false;
}

// The rectangle of `w` in the root's picture that is not clipped by its parents.
inline QRect shownRect(const QWidget *root, const QWidget *w, const QRect &inWidget)
{
    const QRect visible = w->visibleRegion().boundingRect() & inWidget;
    return QRect(w->mapTo(root, visible.topLeft()), visible.size()) & root->rect();
}

// A toast still sliding in stands partly outside the window for a moment: its slide waited out.
inline void settleToasts(QWidget *window)
{
    (void)QTest::qWaitFor(
        [&] {
            const QList<Toast *> toasts = window->findChildren<Toast *>();
            return std::all_of(toasts.cbegin(), toasts.cend(), [](const Toast *t) {
                return !t->isVisible() || t->slideOffset() == 0;
            });
        },
        3000);
}

// Part of `rect` (in the root's picture) lies under a shown toast that `w` is not part of.
inline bool underToast(const QWidget *root, const QWidget *w, const QRect &rect)
{
    const QWidget *window = root->window();
    for (const Toast *t : window->findChildren<Toast *>()) {
        if (!t->isVisible() || t == w || t->isAncestorOf(w))
            continue;
        const QRect inRoot(t->mapTo(window, QPoint()) - root->mapTo(window, QPoint()), t->size());
        if (inRoot.intersects(rect))
            return true;
    }
    return false;
}

// The contrast of a text in its rectangle: the commonest colour there is its background, the
// colour of greatest contrast with it over at least 3 pixels its text.
inline double textContrast(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Antialiasing spreads a thin stroke over many shades: the text's contrast is the one that
    // at least 3 pixels reach.
    QList<std::pair<double, int>> shades;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        shades.append({contrastRatio(QColor(background), QColor(it.key())), it.value()});
    std::sort(shades.begin(), shades.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    int pixels = 0;
    for (const auto &[ratio, count] : std::as_const(shades)) {
        pixels += count;
        if (pixels >= 3)
            return ratio;
    }
    return 1.0;
}

inline bool hasOpaquePixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) > 0)
                return true;
        }
    }
    return false;
}

// The digits of another script than the profile's in a text the program wrote. Under the
// profiles of the Arabic script no Latin digit stands outside a code: a code is isolated left
// to right (U+2066 … U+2069) in its text, or its widget is marked as one.
inline bool foreignDigits(QString text, const LookOptions &options)
{
    for (const QString &data : options.dataTexts)
        text.remove(data);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>|&#?\\w+;"));
    text.remove(tags);
    static const QRegularExpression isolates(QStringLiteral("\u2066[^\u2069]*\u2069"));
    text.remove(isolates);
    // A key's name as the keyboard prints it ("F3").
    static const QRegularExpression keys(QStringLiteral("\\bF[0-9]{1,2}\\b"));
    text.remove(keys);
    // A text in Latin letters alone keeps its own digits: a record's code or description
    // ("C-1", "rent 35") as the server holds it, or a title kept in English in every edition.
    const bool latinWords = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isLetter() && c.script() == QChar::Script_Latin;
    });
    const bool ownScript = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isLetter() && c.script() != QChar::Script_Latin;
    });
    if (latinWords && !ownScript)
        return false;
    const QStringList &digits = currentProfile().digits;
    for (const QChar c : std::as_const(text)) {
        if (c.isDigit() && !digits.contains(QString(c)))
            return true;
    }
    return false;
}

// Whole inside every parent up to its window: nothing of it clipped by a scroll area's
// viewport or cut by the window's edge.
inline bool wholeInSight(const QWidget *w, const QRect &part)
{
    QRect r = part;
    const QWidget *child = w;
    for (const QWidget *p = w->parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        if (!p->rect().adjusted(-1, -1, 1, 1).contains(r))
            return false;
    }
    return true;
}

// No other widget of the window over the part: at its centre and near its four corners the
// widget (or a child of it) is what stands there.
inline bool uncovered(const QWidget *w, const QRect &part)
{
    QWidget *window = w->window();
    const QRect inner = part.adjusted(part.width() / 5, part.height() / 5, -part.width() / 5,
                                      -part.height() / 5);
    for (const QPoint &at : {part.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                             inner.bottomRight()}) {
        const QWidget *top = window->childAt(w->mapTo(window, at));
        if (top && top != w && !w->isAncestorOf(top) && !top->isAncestorOf(w))
            return false;
    }
    return true;
}

// An entry of numbers: the amount entries, the spin boxes' lines and the entries that ask for
// a keyboard of numbers.
inline bool numericEntry(const QLineEdit *entry)
{
    return qobject_cast<const AmountLineEdit *>(entry)
        || qobject_cast<const QAbstractSpinBox *>(entry->parentWidget())
        || (entry->inputMethodHints() & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly));
}

} // namespace look

// What a person looking at the picture of `root` (as QWidget::grab draws it) would find amiss,
// one line a fault: a text under 4.5:1 on its background (disabled controls excepted), a text
// cut off (a wrapped one too: short of lines, or a word wider than its label) or outside its
// widget, an icon name the bundled theme lacks, an icon without a pixel, a number in other digits
// than the profile's (a Latin digit anywhere but in a code), an amount column of a grid out of
// sight at its start (1 280 × 800 and wider), a widget outside the window that no scroll area
// holds, and a column or a field the screen is for out of sight or covered.
inline QStringList lookFaults(QWidget *root, const LookOptions &options = {})
{
    using namespace look;
    settleToasts(root->window());
    QApplication::processEvents();
    QStringList faults;
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget *> widgets {root};
    widgets.append(root->findChildren<QWidget *>());

    const auto contrast = [&](const QWidget *w, const QString &text, const QRect &inWidget) {
        // A lone zero of the Arabic scripts is a dot of fewer pixels than a measure needs.
        static const QRegularExpression dotsOnly(QStringLiteral("^[\\s٠۰.,٫٬]*$"));
        if (dotsOnly.match(text).hasMatch())
            return;
        const QRect rect = shownRect(root, w, inWidget);
        // A notice passing over the screen hides what is under it for its few seconds.
        if (underToast(root, w, rect))
            return;
        // A text scrolled partly out of sight may show none of its text, as a grid's cell.
        if (heldByScrollArea(root, w) && rect.size() != (inWidget & w->rect()).size())
            return;
        // A text mostly scrolled away or covered shows too little to measure.
        const QFontMetrics metrics = w->fontMetrics();
        if (rect.height() < metrics.height() / 2 || rect.width() < metrics.averageCharWidth() * 2)
            return;
        const double ratio = textContrast(image, rect);
        if (ratio < 4.5)
            faults << QStringLiteral("contrast %1:1 at %2,%3 %4×%5: ")
                          .arg(ratio, 0, 'f', 1)
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height())
                    + describe(w, text);
    };
    const auto digits = [&](const QWidget *w, const QString &text) {
        if (!isMarkedAsCode(w) && foreignDigits(text, options))
            faults << QStringLiteral("digits: ") + describe(w, text);
    };

    QWidget *window = root->window();
    for (QWidget *w : std::as_const(widgets)) {
        // A field the screen is for: whole in sight, covered by nothing.
        if (isMarkedInSight(w) && sameWindow(root, w) && (w == root || w->isVisibleTo(root))) {
            if (!wholeInSight(w, w->rect()))
                faults << QStringLiteral("field out of sight: ") + describe(w, QString());
            else if (!uncovered(w, w->rect()))
                faults << QStringLiteral("field covered: ") + describe(w, QString());
        }
        if (!showsIn(root, w))
            continue;
        const bool enabled = w->isEnabled();
        const bool scrolled = heldByScrollArea(root, w);
        if (w != window && !scrolled) {
            const QRect inWindow(w->mapTo(window, QPoint()), w->size());
            if (!window->rect().adjusted(-1, -1, 1, 1).contains(inWindow))
                faults << QStringLiteral("outside the window: ") + describe(w, QString());
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->pixmap().isNull() && !hasOpaquePixels(label->pixmap().toImage()))
                faults << QStringLiteral("empty picture: ") + describe(w, QString());
            const QString text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            if (enabled)
                contrast(w, text, label->contentsRect());
            digits(w, text);
            if (!label->wordWrap() && label->textFormat() != Qt::RichText
                && !Qt::mightBeRichText(text)) {
                const int need = label->fontMetrics().horizontalAdvance(text);
                if (need > label->contentsRect().width() + 2)
                    faults << QStringLiteral("cut off: ") + describe(w, text);
            } else if (label->wordWrap() && label->textFormat() != Qt::RichText
                       && !Qt::mightBeRichText(text)) {
                // Wrapped, it still needs lines enough.
                const QRect box = label->contentsRect();
                const QRect need = label->fontMetrics().boundingRect(
                    QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, text);
                if (need.height() > box.height() + 2)
                    faults << QStringLiteral("cut off: ") + describe(w, text);
            }
            if (!scrolled && w->parentWidget() && w != root
                && !w->parentWidget()->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
                faults << QStringLiteral("outside its widget: ") + describe(w, text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!button->icon().isNull()
                && !hasOpaquePixels(button->icon().pixmap(button->iconSize()).toImage()))
                faults << QStringLiteral("empty icon: ") + describe(w, button->text());
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            if (enabled)
                contrast(w, text, button->rect().adjusted(3, 3, -3, -3));
            digits(w, text);
            if (button->sizeHint().width() > button->width() + 2
                && button->fontMetrics().horizontalAdvance(text) > button->width())
                faults << QStringLiteral("cut off: ") + describe(w, text);
        } else if (auto *entry = qobject_cast<QLineEdit *>(w)) {
            const QString text = entry->text().isEmpty() ? entry->placeholderText() : entry->text();
            if (text.isEmpty() || entry->echoMode() != QLineEdit::Normal)
                continue;
            if (enabled)
                contrast(w, text, entry->rect().adjusted(4, 4, -4, -4));
            if (numericEntry(entry))
                digits(w, entry->text());
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            const QRect port = view->viewport()->rect();
            const int rows = std::min(model->rowCount(view->rootIndex()), 200);
            const int columns = std::min(model->columnCount(view->rootIndex()), 60);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    const QRect whole = view->visualRect(index);
                    const QRect cell = whole & port;
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (cell.isEmpty() || text.isEmpty())
                        continue;
                    digits(view->viewport(), text);
                    // A cell scrolled partly out of sight may show none of its text.
                    if (enabled && cell == whole && (index.flags() & Qt::ItemIsEnabled))
                        contrast(view->viewport(), text, cell.adjusted(1, 1, -1, -1));
                }
            }
        }
        // The columns a screen is for: in the grid's viewport, their titles and first cells
        // covered by nothing.
        if (auto *grid = qobject_cast<DataGrid *>(w); grid && !columnsKeptInSight(grid).isEmpty()) {
            QTableView *table = grid->view();
            QHeaderView *header = table->horizontalHeader();
            const int port = table->viewport()->width();
            for (const QString &field : columnsKeptInSight(grid)) {
                const int c = grid->columnOf(field);
                if (c < 0 || grid->isHidden(c))
                    continue;
                const int x = table->columnViewportPosition(c);
                const QString title = grid->column(c).title.isEmpty() ? field : grid->column(c).title;
                if (x < 0 || x + table->columnWidth(c) > port + 1)
                    faults << QStringLiteral("column out of sight: ") + describe(grid, title);
                else if (!wholeInSight(table->viewport(), QRect(x, 0, table->columnWidth(c), 1))
                         || !uncovered(header->viewport(),
                                       QRect(header->sectionViewportPosition(c), 0,
                                             header->sectionSize(c), header->height()))
                         || (table->model()->rowCount() > 0
                             && !uncovered(table->viewport(),
                                           table->visualRect(table->model()->index(0, c)))))
                    faults << QStringLiteral("column covered: ") + describe(grid, title);
            }
        }
        if (auto *grid = qobject_cast<DataGrid *>(w); grid && window->width() >= 1280) {
            QTableView *table = grid->view();
            QScrollBar *bar = table->horizontalScrollBar();
            if (bar->value() != bar->minimum())
                continue;
            const int port = table->viewport()->width();
            for (int c = 0; c < grid->model()->columns().size(); ++c) {
                if (grid->isHidden(c) || grid->column(c).footer != GridFooterKind::Sum)
                    continue;
                const int x = table->columnViewportPosition(c);
                if (x < 0 || x + table->columnWidth(c) > port)
                    faults << QStringLiteral("amount column out of sight: ")
                            + describe(grid, grid->column(c).title);
            }
        }
    }
    for (const QString &name : std::as_const(askedIconNames())) {
        if (!bundledIconExists(name))
            faults << QStringLiteral("icon not bundled: ") + name;
    }
    faults.removeDuplicates();
    return faults;
}

// Fails the test with every fault the look check finds in the picture of `widget`.
#define KV_VERIFY_LOOK(widget, ...)                                                             \
    do {                                                                                       \
        const QStringList lookFaults_ = ::kv::test::lookFaults(widget __VA_OPT__(, ) __VA_ARGS__); \
        QVERIFY2(lookFaults_.isEmpty(), qPrintable(lookFaults_.join(QStringLiteral("\n"))));   \
    } while (false)

inline QString screenshotPath(const QString &name)
{
    const QString dir = binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// The common laptop windows a screen must serve: 1 280 × 800 and 1 366 × 768.
inline const QList<QSize> &laptopWindowSizes()
{
    static const QList<QSize> sizes {QSize(1280, 800), QSize(1366, 768)};
    return sizes;
}

// The window at each laptop size under the current profile: its picture saved as
// "<name>_<edition>_<width>x<height>" and looked at; the faults found, each with its size.
// The window gets its size back after.
inline QStringList lookAtLaptopSizes(QWidget *window, const QString &name,
                                     const std::function<QWidget *()> &root = {},
                                     const LookOptions &options = {})
{
    QStringList faults;
    const QSize before = window->size();
    for (const QSize &size : laptopWindowSizes()) {
        window->resize(size);
        (void)QTest::qWaitFor([&] { return window->size() == size; }, 2000);
        look::settleToasts(window);
        QApplication::processEvents();
        QWidget *shown = root ? root() : window;
        if (!shown) {
            faults << QStringLiteral("nothing to look at");
            continue;
        }
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        shown->grab().save(screenshotPath(name + u'_' + currentProfile().editionCode + u'_' + tag));
        for (const QString &fault : lookFaults(shown, options))
            faults << tag + QStringLiteral(": ") + fault;
    }
    window->resize(before);
    QApplication::processEvents();
    return faults;
}

#define KV_VERIFY_LOOK_AT_LAPTOP_SIZES(window, name, ...)                                       \
    do {                                                                                       \
        const QStringList lookFaults_                                                          \
            = ::kv::test::lookAtLaptopSizes(window, name __VA_OPT__(, ) __VA_ARGS__);          \
        QVERIFY2(lookFaults_.isEmpty(), qPrintable(lookFaults_.join(QStringLiteral("\n"))));   \
    } while (false)

} // namespace kv::test
