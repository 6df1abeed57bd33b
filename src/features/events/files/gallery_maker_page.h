#pragma once

// The gallery maker ("imagePicker"): the images of one owner as tiles, pictures picked from the
// disk and shown at once, sent when "Upload" is pressed; a removal goes to the server at once.

#include "features/events/files/gallery_maker_state.h"
#include "features/feature_page.h"

#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class GalleryMakerPage : public FeaturePage
{
    Q_OBJECT

public:
    GalleryMakerPage(const PageContext &context, const UploadRequest &request,
                     QWidget *parent = nullptr);

    GalleryMakerState &state() const { return *m_state; }
    // What the open-file dialog answers: the chosen paths, none when cancelled; an error
    // text when the dialog failed. Tests put their own in place of the system's dialog.
    struct Chosen
    {
        QStringList paths;
        QString error;
    };
    using Chooser = std::function<Chosen(bool several)>;
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // The address dialog (it opens with the current address; none when cancelled) and the
    // confirmation before an address is opened; tests put their own in place.
    using AddressAsker = std::function<std::optional<QString>(const QString &current)>;
    void setAddressAsker(AddressAsker asker) { m_askAddress = std::move(asker); }
    using OpenConfirmer = std::function<bool(const QString &address)>;
    void setOpenConfirmer(OpenConfirmer confirm) { m_confirmOpen = std::move(confirm); }
    // Where a confirmed address goes (the system's handler unless replaced).
    using Opener = std::function<void(const QUrl &url)>;
    void setOpener(Opener opener) { m_open = std::move(opener); }

    QPushButton *pickOneButton() const { return m_pickOne; }
    QPushButton *pickSeveralButton() const { return m_pickSeveral; }
    QPushButton *uploadButton() const { return m_upload; }
    // The controls of the tile at a position (delete, edit the address, open the address),
    // null when none.
    QToolButton *deleteButton(int position) const;
    QToolButton *editButton(int position) const;
    QPushButton *addressButton(int position) const;

    void refresh() override;
    // A tile dropped at a position (a tile's, or past the last one for the end).
    QCoro::Task<void> dropTile(int from, int to);

private:
    void pick(bool several);
    QCoro::Task<void> pressUpload();
    QCoro::Task<void> pressDelete(int position);
    QCoro::Task<void> pressEdit(int position);
    void pressAddress(int position);
    void tell(const GalleryOutcome &outcome);
    QWidget *buildTiles();

    GalleryMakerState *m_state = nullptr;
    Chooser m_chooser;
    AddressAsker m_askAddress;
    OpenConfirmer m_confirmOpen;
    Opener m_open;
    QPushButton *m_pickOne = nullptr;
    QPushButton *m_pickSeveral = nullptr;
    QPushButton *m_upload = nullptr;
    QWidget *m_tiles = nullptr;
};

} // namespace kv
