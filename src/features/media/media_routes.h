#pragma once

// The routes of the camera and the images.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations mediaRoutes();

} // namespace kv
