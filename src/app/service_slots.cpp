/*
 * Checks that the structs start-up has wired carry the callables and pointers the run needs. One
 * function walks the five structs and collects the names of what is empty; the other turns a
 * non-empty list into log lines and an exception. Both only read through the given pointers, so
 * the wiring has to be finished before the call: startApplication checks after its last assignment
 * and before it shows the window.
 */
#include "app/service_slots.h"

#include "api/api_environment.h"
#include "api/sign_in.h"
#include "app/window_exit.h"
#include "features/feature_pages.h"
#include "features/session_data.h"
#include "platform/log/logger.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kv {

QStringList unsetServiceSlots(const ServiceSlots &wired)
{
    QStringList unset;
    // Callables are only converted to bool, never called, so the check starts no sign-in, backup
    // or tracking.
    const auto need = [&unset](bool set, const QString &name) {
        if (!set)
            unset << name;
    };
    // Slots with a documented default (the environment's server address and work mode, the
    // features' count of waiting documents) are not listed.
    if (const ApiEnvironment *e = wired.environment) {
        need(bool(e->isSignedIn), u"ApiEnvironment.isSignedIn"_s);
        need(bool(e->autoSignIn), u"ApiEnvironment.autoSignIn"_s);
        need(bool(e->syncQueued), u"ApiEnvironment.syncQueued"_s);
    } else {
        unset << u"ApiEnvironment"_s;
    }
    if (const SignInServices *s = wired.signIn) {
        need(s->settings != nullptr, u"SignInServices.settings"_s);
        need(bool(s->ensureGpsForTracking), u"SignInServices.ensureGpsForTracking"_s);
        need(bool(s->preloadAfterLogin), u"SignInServices.preloadAfterLogin"_s);
        need(bool(s->loadCurrencies), u"SignInServices.loadCurrencies"_s);
        need(bool(s->deviceId), u"SignInServices.deviceId"_s);
        need(bool(s->clearLocalDatabase), u"SignInServices.clearLocalDatabase"_s);
    } else {
        // A null struct adds its bare name once in place of its slots: a null signIn gives
        // "SignInServices", not six entries.
        unset << u"SignInServices"_s;
    }
    if (const FeatureServices *f = wired.features) {
        need(bool(f->signIn), u"FeatureServices.signIn"_s);
        need(bool(f->authStatus), u"FeatureServices.authStatus"_s);
        need(bool(f->savedPassword), u"FeatureServices.savedPassword"_s);
        need(bool(f->userAccess), u"FeatureServices.userAccess"_s);
        need(f->documents != nullptr, u"FeatureServices.documents"_s);
        need(f->settlements != nullptr, u"FeatureServices.settlements"_s);
        need(bool(f->pickCustomer), u"FeatureServices.pickCustomer"_s);
        need(bool(f->startUpdater), u"FeatureServices.startUpdater"_s);
        need(bool(f->backupAndClearLocalData), u"FeatureServices.backupAndClearLocalData"_s);
    } else {
        unset << u"FeatureServices"_s;
    }
    if (const SessionData *d = wired.session) {
        need(bool(d->startLocationTracking), u"SessionData.startLocationTracking"_s);
        need(bool(d->stopLocationTracking), u"SessionData.stopLocationTracking"_s);
    } else {
        unset << u"SessionData"_s;
    }
    if (const WindowExitHooks *w = wired.exit) {
        need(bool(w->askExit), u"WindowExitHooks.askExit"_s);
        need(bool(w->backup), u"WindowExitHooks.backup"_s);
        need(bool(w->serverAddress), u"WindowExitHooks.serverAddress"_s);
    } else {
        unset << u"WindowExitHooks"_s;
    }
    return unset;
}

void requireServiceSlots(const ServiceSlots &wired)
{
    const QStringList unset = unsetServiceSlots(wired);
    if (unset.isEmpty())
        return;
    // The whole list is logged before the throw, so one failed start shows every gap, not just the
    // first.
    for (const QString &name : unset)
        logError(u"Start-up failed: service slot not set: "_s + name);
    // With only settings and deviceId empty, the text ends in "SignInServices.settings,
    // SignInServices.deviceId"; runApplication catches the exception and returns 1.
    throw std::runtime_error("service slots not set: " + unset.join(u", "_s).toStdString());
}

} // namespace kv
