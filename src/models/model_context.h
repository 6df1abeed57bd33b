#pragma once

// Process-wide values that the record readers consult and that other subsystems fill: the
// server address, the unit-mode and product-list-view preferences,
// and the server settings read after sign-in. Each starts at
// the default the Parts give for "not loaded yet". The currency table, the default currency
// and the market rates are in market.h; the current user in user.h.

#include "models/enums.h"

#include <QString>

namespace kv {

struct ModelContext
{
    // The prefix of every media and avatar address ("http://host:port", no trailing "/").
    QString serverAddress;
    // Preference "unitMode": which unit's price a product shows.
    UnitMode unitMode = UnitMode::all;
    // Preference "productListView": TILE1 takes product images from the gallery folder.
    ListViewMode productListView = ListViewMode::TABLE;
    // Server setting software_allowNegativeProductSell (true when missing).
    bool allowNegativeProductSell = true;
    // Server setting sell_productReservedMode (on when missing).
    bool productReservedMode = true;
    // Server setting factor_tax: the taxPercent of a new order (0 when missing).
    double factorTax = 0.0;
};

// The one process-wide instance; sign-in, the settings loader and start-up write it.
ModelContext &modelContext();

} // namespace kv
