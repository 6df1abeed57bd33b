#include "features/home_panes.h"

using namespace Qt::StringLiterals;

namespace kv {

const Provider<HomePanes> homePanesProvider(u"homePanesProvider"_s,
                                            [](Ref) { return HomePanes {}; });

} // namespace kv
