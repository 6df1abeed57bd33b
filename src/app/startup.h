#pragma once

namespace kv {

// Runs start-up in its fixed order and then the interface; returns the exit code.
int runApplication(int argc, char **argv);

} // namespace kv
