#pragma once

#include <QPushButton>

namespace kv {

// A blue pill with white 20-pixel text and a soft shadow; a tap is `clicked`.
class PillButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PillButton(QWidget *parent = nullptr);
};

} // namespace kv
