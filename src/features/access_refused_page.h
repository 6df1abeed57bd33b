#pragma once

#include "features/feature_page.h"

namespace kv {

// What a route shows to a user whose role or rights do not let it open the screen: a line
// that says so, the way back and a way to the home page.
class AccessRefusedPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit AccessRefusedPage(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace kv
