#pragma once

// The look of a journey's screen at the common laptop windows under both profiles.

#include "../support/screen_look.h"
#include "features/app_state.h"
#include "journey.h"

#include <functional>

namespace kv::test {

// The window at 1 280 × 800 and 1 366 × 768 under the Persian and the Kurdish profile, each
// picture saved and looked at (`lookAtLaptopSizes`); after each switch the pages are built
// again in the new language and `ready` is awaited (it may bring the screen back to the state
// pictured). The faults found, each with its edition and size; the run's profile after.
inline QStringList lookAtLaptopSizesUnderBothProfiles(Journey &j, const QString &name,
                                                      const std::function<bool()> &ready = {},
                                                      const std::function<QWidget *()> &root = {},
                                                      const LookOptions &options = {})
{
    QStringList faults;
    const QString before = currentProfile().localeCode;
    for (const QString &code : {QStringLiteral("fa"), QStringLiteral("en")}) {
        if (currentProfile().localeCode != code)
            switchLanguage(*j.window()->scope(), localeOf(code));
        if (ready && !QTest::qWaitFor(ready, 10000)) {
            faults << code + QStringLiteral(": the screen did not come back after the switch");
            continue;
        }
        QApplication::processEvents();
        for (const QString &fault : lookAtLaptopSizes(j.window(), name, root, options))
            faults << currentProfile().editionCode + QStringLiteral(" ") + fault;
    }
    if (currentProfile().localeCode != before) {
        switchLanguage(*j.window()->scope(), localeOf(before));
        if (ready)
            (void)QTest::qWaitFor(ready, 10000);
    }
    return faults;
}

#define KV_VERIFY_LOOK_AT_LAPTOP_SIZES_UNDER_BOTH_PROFILES(journey, name, ...)                     \
    do {                                                                                           \
        const QStringList lookFaults_ = ::kv::test::lookAtLaptopSizesUnderBothProfiles(            \
            journey, name __VA_OPT__(, ) __VA_ARGS__);                                             \
        QVERIFY2(lookFaults_.isEmpty(), qPrintable(lookFaults_.join(QStringLiteral("\n"))));       \
    } while (false)

} // namespace kv::test
