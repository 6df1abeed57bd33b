#pragma once

#include "features/feature_page.h"

namespace kv {

// Who made the edition, which version runs and which server it talks to.
class AboutPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit AboutPage(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace kv
