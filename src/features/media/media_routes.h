#pragma once

// The routes of the camera, the images and the print preview.

#include "features/route_declaration.h"

namespace kv {

RouteDeclarations mediaRoutes();

} // namespace kv
