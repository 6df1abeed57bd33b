#pragma once

#include "features/feature_pages.h"

#include <QWidget>

class QLabel;

namespace kv {

// Who made the edition, which version runs and which server it talks to.
class AboutPage : public QWidget
{
    Q_OBJECT

public:
    explicit AboutPage(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace kv
