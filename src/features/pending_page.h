#pragma once

#include "features/feature_page.h"

namespace kv {

// Stands for a screen that a later version brings: its title and a line that says so, so
// that the way to it can already be walked.
class PendingPage : public FeaturePage
{
    Q_OBJECT

public:
    // The page of a route whose screen is still to come, with the way back.
    PendingPage(const PageContext &context, const QString &title, QWidget *parent = nullptr);
    // The same as a part of another page (a pane of the home page): no title bar, the page
    // around it has the way back.
    explicit PendingPage(const QString &title, QWidget *parent = nullptr);

private:
    void build(const QString &title);
};

} // namespace kv
