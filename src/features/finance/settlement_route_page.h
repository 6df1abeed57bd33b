#pragma once

// The page of the route "settlement": it puts the settlement into the edited header before
// the settlement screen shows it: a free settlement without a value (the party cleared), the
// settlement of a document's reference for a header with one, the stored one of an id.

#include "features/feature_page.h"
#include "models/api_result.h"
#include "models/settle.h"

namespace kv {

class SettlementRoutePage : public FeaturePage
{
    Q_OBJECT

public:
    SettlementRoutePage(const PageContext &context, Settle key, QWidget *parent = nullptr);

    // The outcome of the load; none while it runs.
    const std::optional<ApiResult<Settle>> &outcome() const { return m_outcome; }
    void refresh() override;

Q_SIGNALS:
    void loaded();

private:
    Settle m_key;
    std::optional<ApiResult<Settle>> m_outcome;
};

} // namespace kv
