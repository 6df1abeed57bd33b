/*
 * Holds the shared settings in one instance, built on first call.
 */
#include "models/model_context.h"

namespace kv {

ModelContext &modelContext()
{
    static ModelContext context;
    return context;
}

} // namespace kv
