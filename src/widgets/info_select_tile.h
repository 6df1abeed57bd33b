#pragma once

#include "models/product.h"

#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace kv {

class InfoTextTile;

// The height of the attribute sheet as a fraction of the available height.
double infoSelectHeightFraction(int optionCount);

// The options of one product attribute as a grid of chips, three per row; a tapped chip is
// reported through `optionSelected`.
class InfoSelectTile : public QWidget
{
    Q_OBJECT
public:
    explicit InfoSelectTile(QWidget *parent = nullptr);

    // Named so as not to hide QWidget::setAttribute.
    const Attribute &productAttribute() const { return m_attribute; }
    void setProductAttribute(const Attribute &attribute);
    std::optional<QString> selected() const { return m_selected; }
    void setSelected(const std::optional<QString> &option);

    QList<QPushButton *> chips() const { return m_chips; }
    // Whether a chip is outlined in the error colour (the selected option).
    bool isMarked(int chip) const;

Q_SIGNALS:
    void optionSelected(const QString &option);

private:
    void markChips();

    Attribute m_attribute;
    std::optional<QString> m_selected;
    QLabel *m_heading;
    QGridLayout *m_grid;
    InfoTextTile *m_info;
    QList<QPushButton *> m_chips;
};

} // namespace kv
