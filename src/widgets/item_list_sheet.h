#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

namespace kv {

// A sheet of choices along the bottom of the window of its context: the tiles in a column with
// 100 logical pixels of empty space below them. Modal; a click outside or Escape closes it.
class ItemListSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSpaceBelow = 100;

    // How the sheet goes: a click outside it or Escape (Popup), or Escape and its own tiles
    // only (Kept: a sheet whose tile opens further dialogs over it and stays beneath them).
    enum class Closing { Popup, Kept };
    ItemListSheet(const QList<QWidget *> &tiles, QWidget *context, Closing closing = Closing::Popup);

    QList<QWidget *> tiles() const { return m_tiles; }
    // The sheet that is open now, if any (one at a time: it is modal).
    static ItemListSheet *current();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QWidget *> m_tiles;
};

// Opens the sheet over the context's window without waiting; it deletes itself once closed.
// The tiles become the sheet's; a tile's own action closes the sheet when it should.
ItemListSheet *showItemListSheet(QWidget *context, const QList<QWidget *> &tiles,
                                 ItemListSheet::Closing closing = ItemListSheet::Closing::Popup);

} // namespace kv
