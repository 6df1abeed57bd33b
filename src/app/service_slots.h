#pragma once

// The services start-up hands every layer: each slot a feature cannot work without must be
// filled by the program itself, or the run does not start.

#include <QStringList>

namespace kv {

struct ApiEnvironment;
struct FeatureServices;
struct SignInServices;
struct WindowExitHooks;
class SessionData;

struct ServiceSlots
{
    const ApiEnvironment *environment = nullptr;
    const SignInServices *signIn = nullptr;
    const FeatureServices *features = nullptr;
    const SessionData *session = nullptr;
    const WindowExitHooks *exit = nullptr;
};

// The names of the required slots left empty, as "Struct.slot".
QStringList unsetServiceSlots(const ServiceSlots &wired);

// Logs "Start-up failed: service slot not set: …" for every empty slot and throws; nothing
// when all are set.
void requireServiceSlots(const ServiceSlots &wired);

} // namespace kv
