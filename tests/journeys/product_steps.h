#pragma once

// Steps on the product screens shared by the journeys that keep the catalogue.

#include "features/products/product_form.h"
#include "journey.h"

#include <QTest>

namespace kv::test {

// The product form on top, once its form is loaded; null when none comes within 15 s.
inline ProductEditPageAlt *shownProductForm(const Journey &j)
{
    ProductEditPageAlt *page = nullptr;
    (void)QTest::qWaitFor([&] {
        page = j.pageAs<ProductEditPageAlt>();
        return page && page->form();
    }, 15000);
    return page && page->form() ? page : nullptr;
}

} // namespace kv::test
