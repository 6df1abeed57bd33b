/*
 * Shows the images of an upload request as tiles that can be picked, removed, given an address,
 * dragged into another order and uploaded. The images and the busy flag live in a
 * GalleryMakerState, and refresh rebuilds the tiles from it, so a tile knows no more than its
 * position. Upload, delete, address change and drop follow one path: refuse while busy, start the
 * task, refresh, wait, check that the page still exists, refresh again and tell the outcome. A
 * drop takes a detour through the event queue, because the dragged tile is still running its own
 * code.
 */
#include "features/events/files/gallery_maker_page.h"

#include "api/error_decoding.h"
#include "core/texts.h"
#include "features/page_state.h"
#include "features/products/product_providers.h"
#include "widgets/error_message_dialog.h"
#include "widgets/floating_message.h"
#include "widgets/network_image.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
QString imageFilter()
{
    // Qt filters by the patterns in the brackets, separated by spaces; the word before them is the
    // label.
    return u"Images (*.jpg *.png *.jpeg *.jfif *.pjpeg *.pjp *.webp)"_s;
}

// A cancelled dialog gives no paths, which pick takes as nothing chosen. For a single file Qt
// reports the cancel as an empty string, which must not enter the list as a path.
GalleryMakerPage::Chosen systemChooser(QWidget *parent, bool several)
{
    GalleryMakerPage::Chosen chosen;
    if (several)
        chosen.paths = QFileDialog::getOpenFileNames(parent, QString(), QString(), imageFilter());
    else if (const QString path
             = QFileDialog::getOpenFileName(parent, QString(), QString(), imageFilter());
             !path.isEmpty())
        chosen.paths = {path};
    return chosen;
}
// Drags of files or text do not carry this type, so the tile box ignores them.
const QString tileMime = u"application/x-kelvoran-gallery-tile"_s;

// A tile that is dragged by its picture onto another place of the gallery.
class GalleryTile : public QFrame
{
public:
    GalleryTile(int position, bool draggable)
        : m_position(position)
        , m_draggable(draggable)
    {
    }
    int position() const { return m_position; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressedAt = event->position().toPoint();
        QFrame::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A drag starts only with the left button held and after the pointer has left the spot, so
        // an unsteady click moves nothing. The distance adds both directions: 4 right and 5 down
        // make 9, too little where the system asks for 10.
        if (!m_draggable || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength()
                < QApplication::startDragDistance()) {
            QFrame::mouseMoveEvent(event);
            return;
        }
        // Neither object is deleted here: the drag owns its data, and Qt disposes of the drag once
        // it is over.
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(tileMime, QByteArray::number(m_position));
        drag->setMimeData(data);
        drag->setPixmap(grab().scaledToWidth(120, Qt::SmoothTransformation));
        // Blocks until the tile is dropped or the drag is given up. The box's dropEvent therefore
        // runs while this method is still active, and the tile must not be destroyed from there.
        drag->exec(Qt::MoveAction);
    }

private:
    int m_position = 0;
    bool m_draggable = false;
    QPoint m_pressedAt;
};

// The tiles' box: a tile dropped on another takes its place, one dropped elsewhere goes last.
class GalleryTileBox : public QWidget
{
public:
    explicit GalleryTileBox(std::function<void(int from, int to)> dropped)
        : m_dropped(std::move(dropped))
    {
        setAcceptDrops(true);
    }
    // Set by buildTiles after construction. With 5 tiles at positions 0 to 4, a drop outside them
    // is reported as position 5.
    int count = 0;

protected:
    // Qt delivers a drop only where the drag was accepted, so the enter and move handlers apply
    // the same test.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasFormat(tileMime))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (event->mimeData()->hasFormat(tileMime))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!event->mimeData()->hasFormat(tileMime))
            return;
        const int from = event->mimeData()->data(tileMime).toInt();
        int to = count; // past the last tile
        // childAt gives the innermost widget, often a picture or a button, so the walk climbs
        // until it meets the tile around it or reaches the box.
        for (QWidget *w = childAt(event->position().toPoint()); w && w != this;
             w = w->parentWidget()) {
            // GalleryTile has no Q_OBJECT macro, so qobject_cast could not pick it out.
            if (auto *tile = dynamic_cast<GalleryTile *>(w)) {
                to = tile->position();
                break;
            }
        }
        event->acceptProposedAction();
        m_dropped(from, to);
    }

private:
    std::function<void(int, int)> m_dropped;
};
} // namespace

GalleryMakerPage::GalleryMakerPage(const PageContext &context, const UploadRequest &request,
                                   QWidget *parent)
    : FeaturePage(context, u"galleryMakerPage"_s,
                  Tr {u"دروستکردنی گەلەری "_s, u"ساختن گالری"_s, u"Gallery Maker"_s}, parent)
{
    // A rebuilt page keeps its images; a page opened for another owner or kind starts anew.
    m_state = &pageState<GalleryMakerState>(
        u"galleryMakerState"_s, context, this,
        [request] { return std::make_unique<GalleryMakerState>(request); },
        [request](const GalleryMakerState &held) {
            // A held state is reused only when all four agree; a request that differs just in its
            // images gets a new one.
            const UploadRequest &r = held.request();
            return r.kind == request.kind && r.ownerId == request.ownerId
                && r.flag == request.flag && r.images == request.images;
        });
    // The handlers reach the dialogs and the browser only through the four functions set from here
    // on, so replacing one changes that step for the whole page.
    m_chooser = [this](bool several) { return systemChooser(this, several); };
    m_askAddress = [this](const QString &current) -> std::optional<QString> {
        const QString title = Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}.str();
        QInputDialog dialog(this);
        dialog.setWindowTitle(title);
        dialog.setLabelText(title);
        dialog.setTextValue(current);
        dialog.setOkButtonText(Tr {u"باشە"_s, u"تایید"_s, u"OK"_s}.str());
        dialog.setCancelButtonText(Tr {u"پاشگەزبون"_s, u"لغو"_s, u"Cancel"_s}.str());
        // No value means cancelled, which differs from an empty text that was accepted.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    m_confirmOpen = [this](const QString &address) {
        return QMessageBox::question(this, Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s}, address,
                                     QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
    m_open = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"galleryTiles"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 1);

    // The actions in a row on a wide window, in a column otherwise; no camera is offered.
    auto *actions = new QBoxLayout(isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_pickOne = new QPushButton(
        Tr {u" هەڵبژاردنی وێنە لە گەلەری "_s, u"انتخاب عکس از گالری"_s, u"Pick Image from gallery"_s}
            .str()
            .trimmed());
    m_pickOne->setObjectName(u"pickOne"_s);
    connect(m_pickOne, &QPushButton::clicked, this, [this] { pick(false); });
    actions->addWidget(m_pickOne);
    m_pickSeveral = new QPushButton(Tr {u"هەڵبژاردنی چەند وێنە لە گەلەری "_s,
                                        u"انتخاب چند عکس از گالری"_s,
                                        u"Pick Multiple Image from gallery"_s}
                                        .str()
                                        .trimmed());
    m_pickSeveral->setObjectName(u"pickSeveral"_s);
    // Hidden rather than left out, so refresh can enable or disable it without testing for null.
    m_pickSeveral->setVisible(m_state->offersSeveral());
    connect(m_pickSeveral, &QPushButton::clicked, this, [this] { pick(true); });
    actions->addWidget(m_pickSeveral);
    m_upload = new QPushButton(Tr {u"ئاپلۆد"_s, u"آپلود"_s, u"Upload"_s});
    m_upload->setObjectName(u"upload"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] { pressUpload(); });
    actions->addWidget(m_upload);
    actions->addStretch();
    layout->addLayout(actions);
    setBody(body);

    // refresh uses m_tiles and the three buttons, so its first call has to come after they are all
    // set.
    m_tiles = scroll;
    refresh();

    // A new product begun in the product form: the page starts again from the request's
    // images, once the form has taken the new product.
    auto *products = scope().notifier(productResultProvider);
    connect(products, &NotifierBase::changed, this, [this, products] {
        const ApiResult<Product> &result = products->state();
        // A failed result, or one of another action such as an edit, leaves the picked images
        // alone.
        if (!apiResultHasNoError(result) || result.actionType != ActionType::NEW)
            return;
        // The timer has the page as its context, so nothing runs if the page closes within the 50
        // ms.
        QTimer::singleShot(50, this, [this] {
            m_state->resetImages();
            refresh();
        });
    });
}

// Finds the control by the object name buildTiles gives it, such as "delete2" on the third tile;
// nullptr when there is no such tile. This and the two lookups below are valid only until the next
// refresh.
QToolButton *GalleryMakerPage::deleteButton(int position) const
{
    return findChild<QToolButton *>(u"delete"_s + QString::number(position));
}

QToolButton *GalleryMakerPage::editButton(int position) const
{
    return findChild<QToolButton *>(u"edit"_s + QString::number(position));
}

QPushButton *GalleryMakerPage::addressButton(int position) const
{
    return findChild<QPushButton *>(u"address"_s + QString::number(position));
}

// The page does not listen to its state, so the handlers call this after a change, and also once a
// task has started, to show the controls disabled.
void GalleryMakerPage::refresh()
{
    auto *scroll = static_cast<QScrollArea *>(m_tiles);
    // The old tiles go later: a tile's own delete control may be the caller.
    if (QWidget *old = scroll->takeWidget()) {
        // Detached at once, so findChild cannot return an old control whose name a new one now
        // bears; the deletion waits for the event loop.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    scroll->setWidget(buildTiles());
    const bool idle = !m_state->busy();
    m_pickOne->setEnabled(idle);
    m_pickSeveral->setEnabled(idle);
    m_upload->setEnabled(idle);
}

// Builds the whole content from the state and hands it to the caller, who places it in the scroll
// area. The click handlers capture a tile's index, which holds because any change of order or
// number leads to a rebuild.
QWidget *GalleryMakerPage::buildTiles()
{
    const QList<Imagex> &images = m_state->images();
    auto *box = new GalleryTileBox([page = QPointer<GalleryMakerPage>(this)](int from, int to) {
        // After the drag has ended: the tiles are built again.
        QMetaObject::invokeMethod(
            page, [page, from, to] { if (page) page->dropTile(from, to); }, Qt::QueuedConnection);
    });
    box->count = int(images.size());
    if (images.isEmpty()) {
        auto *layout = new QVBoxLayout(box);
        QString text = Tr {u"هیچ وێنەیەکت هەڵنەبژاردوە"_s, u"شما عکسی هیچ عکسی انتخاب نکرده اید."_s,
                           u"You have not yet picked an image."_s}
                           .str();
        // The failure of a pick takes the place of the hint that nothing is chosen yet.
        if (!m_state->pickError().isEmpty())
            text = Tr {u"هەڵە لە هەڵبژاردنی وێنە/ڤیدیۆ"_s, u"خطا در انتخاب عکس/ویدئو"_s,
                       u"Pick image/video error"_s}
                       .str()
                + u' ' + m_state->pickError();
        auto *label = new QLabel(text);
        label->setObjectName(u"galleryEmpty"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        return box;
    }
    // Three columns on a wide window, one otherwise; square cells.
    auto *grid = new QGridLayout(box);
    grid->setSpacing(5);
    // Exactly 800 still gives one column. The width is read anew at each rebuild.
    const int columns = window() && window()->width() > 800 ? 3 : 1;
    const int side = 220;
    for (int i = 0; i < images.size(); ++i) {
        const Imagex &image = images.at(i);
        // Tiles built while a task runs cannot be dragged, in line with their disabled buttons.
        auto *tile = new GalleryTile(i, !m_state->busy());
        tile->setObjectName(u"tile"_s + QString::number(i));
        tile->setFrameShape(QFrame::StyledPanel);
        auto *tileLayout = new QVBoxLayout(tile);
        auto *top = new QHBoxLayout;
        auto *remove = new QToolButton;
        remove->setObjectName(u"delete"_s + QString::number(i));
        remove->setText(u"✕"_s);
        remove->setToolTip(Tr {u"سڕینەوە"_s, u"حذف"_s, u"Delete"_s});
        remove->setEnabled(!m_state->busy());
        connect(remove, &QToolButton::clicked, this, [this, i] { pressDelete(i); });
        top->addWidget(remove);
        top->addStretch();
        tileLayout->addLayout(top);
        if (image.isLocal) {
            // A picked image is shown from its file on this device.
            auto *picture = new QLabel;
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(QPixmap(image.localAddress)
                                   .scaled(side, side, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
            tileLayout->addWidget(picture, 1);
        } else {
            auto *picture = new NetworkImage;
            NetworkImage::Options options;
            options.width = side;
            options.height = side;
            picture->setOptions(options);
            // The folder path goes into a copy, so the stored address, which is shown below and
            // offered for editing, stays as it is.
            Imagex shown = image;
            if (!image.filename.isEmpty())
                shown.address = m_state->request().folder + image.filename;
            picture->setImage(shown);
            tileLayout->addWidget(picture, 1, Qt::AlignCenter);
        }
        auto *bottom = new QHBoxLayout;
        auto *edit = new QToolButton;
        edit->setObjectName(u"edit"_s + QString::number(i));
        edit->setText(u"✎"_s);
        edit->setToolTip(Tr {u"ناونیشان"_s, u"آدرس"_s, u"Address"_s});
        edit->setEnabled(!m_state->busy());
        connect(edit, &QToolButton::clicked, this, [this, i] { pressEdit(i); });
        bottom->addWidget(edit);
        // The address, cut to what fits; pressing it opens a web address once confirmed.
        const QString shownAddress = image.isLocal && image.address == u"assets/placeholder.png"_s
            ? image.localAddress
            : image.address;
        auto *address = new QPushButton;
        address->setObjectName(u"address"_s + QString::number(i));
        address->setFlat(true);
        // The tooltip holds the whole address, because the button's text is cut in the middle to
        // 220 pixels. A picked image that still has the placeholder address shows its file path
        // instead.
        address->setToolTip(shownAddress);
        // An address reads left to right in either profile.
        address->setText(u"\u2066"_s
                         + address->fontMetrics().elidedText(shownAddress, Qt::ElideMiddle, side)
                         + u"\u2069"_s);
        connect(address, &QPushButton::clicked, this, [this, i] { pressAddress(i); });
        bottom->addWidget(address, 1);
        tileLayout->addLayout(bottom);
        tile->setMinimumSize(side + 20, side + 20);
        // Filled row by row: with three columns, tile 4 stands in row 1, column 1.
        grid->addWidget(tile, i / columns, i % columns);
    }
    // The division rounds up to the first row below the tiles: 7 tiles in three columns give 9 / 3
    // = 3, while rows 0 to 2 are in use. That empty row takes the spare height, so the tiles stay
    // together at the top.
    grid->setRowStretch(int(images.size() + columns - 1) / columns, 1);
    return box;
}

void GalleryMakerPage::pick(bool several)
{
    if (m_state->busy())
        return;
    const Chosen chosen = m_chooser(several);
    // Tested before the empty list, so a failure that brings no paths is not mistaken for a
    // cancel.
    if (!chosen.error.isEmpty())
        m_state->setPickError(chosen.error);
    else if (chosen.paths.isEmpty())
        return; // cancelled: nothing changes
    else if (several)
        m_state->pickSeveral(chosen.paths);
    else
        m_state->pickOne(chosen.paths.first());
    refresh();
}

// Each error opens a dialog of its own, while the successes share one floating message, a line
// apiece.
void GalleryMakerPage::tell(const GalleryOutcome &outcome)
{
    for (const QString &error : outcome.errors)
        openErrorMessageDialog(this, error);
    if (!outcome.successes.isEmpty())
        showFloatingMessage(this, outcome.successes.join(u'\n'));
}

QCoro::Task<void> GalleryMakerPage::pressUpload()
{
    if (m_state->busy())
        co_return;
    const QPointer<GalleryMakerPage> self(this);
    GalleryMakerState *state = m_state;
    // A QCoro task runs at once up to its first wait. That is why refresh stands between the start
    // and the co_await: the tiles are then built from a state that is already at work.
    QCoro::Task<GalleryOutcome> sent = state->upload();
    refresh();
    const GalleryOutcome outcome = co_await sent;
    // The page may be closed during the upload; from here on its members may be used only if it
    // still exists.
    if (!self)
        co_return;
    refresh();
    tell(outcome);
}

// Called from a button that the first refresh takes off the page; the position is passed by value
// and so outlives it.
QCoro::Task<void> GalleryMakerPage::pressDelete(int position)
{
    if (m_state->busy())
        co_return;
    const QPointer<GalleryMakerPage> self(this);
    QCoro::Task<GalleryOutcome> removal = m_state->remove(position);
    refresh();
    const GalleryOutcome outcome = co_await removal;
    if (!self)
        co_return;
    refresh();
    tell(outcome);
}

QCoro::Task<void> GalleryMakerPage::pressEdit(int position)
{
    // The bound is tested because at() must not be called past the end.
    if (m_state->busy() || position >= m_state->images().size())
        co_return;
    // Offers the stored address, without the folder path under which a server image is loaded. A
    // text accepted empty still goes on to setAddress; only a cancel stops here.
    const std::optional<QString> entered = m_askAddress(m_state->images().at(position).address);
    if (!entered)
        co_return; // cancelled: nothing is sent
    const QPointer<GalleryMakerPage> self(this);
    QCoro::Task<GalleryOutcome> sent = m_state->setAddress(position, *entered);
    refresh();
    const GalleryOutcome outcome = co_await sent;
    if (!self)
        co_return;
    refresh();
    tell(outcome);
}

// Does not ask whether the state is busy, since it only reads an address and changes nothing.
void GalleryMakerPage::pressAddress(int position)
{
    if (position >= m_state->images().size())
        return;
    const QString address = m_state->images().at(position).address;
    // An address that is not opened is named in the message, so the user sees which one was meant.
    if (!galleryAddressOpens(address)) {
        showFloatingMessage(this, Tr {u"تەنها ناونیشانی وێب دەکرێتەوە: %1"_s,
                                      u"فقط آدرس وب باز می شود: %1"_s,
                                      u"Only a web address is opened: %1"_s}
                                      .str()
                                      .arg(address));
        return;
    }
    // The question shows the address as stored; surrounding spaces are removed only for the URL.
    if (m_confirmOpen(address))
        m_open(QUrl(address.trimmed()));
}

// Reached through the queued call from the tile box, so a task may have started since the drag
// began and busy is tested again. The target may equal the number of images, which stands for a
// drop outside the tiles.
QCoro::Task<void> GalleryMakerPage::dropTile(int from, int to)
{
    if (m_state->busy())
        co_return;
    const QPointer<GalleryMakerPage> self(this);
    QCoro::Task<GalleryOutcome> moved = m_state->move(from, to);
    refresh();
    const GalleryOutcome outcome = co_await moved;
    if (!self)
        co_return;
    refresh();
    tell(outcome);
}

} // namespace kv
