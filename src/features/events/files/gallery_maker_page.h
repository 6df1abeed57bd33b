#pragma once

// The gallery maker ("imagePicker"): the images of one owner as tiles, pictures picked from the
// disk and shown at once, sent when "Upload" is pressed; a removal goes to the server at once.

#include "features/events/files/gallery_maker_state.h"
#include "features/feature_page.h"

#include <functional>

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

    QPushButton *pickOneButton() const { return m_pickOne; }
    QPushButton *pickSeveralButton() const { return m_pickSeveral; }
    QPushButton *uploadButton() const { return m_upload; }
    // The delete control of the tile at a position, null when none.
    QToolButton *deleteButton(int position) const;

    void refresh() override;

private:
    void pick(bool several);
    QCoro::Task<void> pressUpload();
    QCoro::Task<void> pressDelete(int position);
    void tell(const GalleryOutcome &outcome);
    QWidget *buildTiles();

    GalleryMakerState *m_state = nullptr;
    Chooser m_chooser;
    QPushButton *m_pickOne = nullptr;
    QPushButton *m_pickSeveral = nullptr;
    QPushButton *m_upload = nullptr;
    QWidget *m_tiles = nullptr;
};

} // namespace kv
