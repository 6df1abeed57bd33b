/*
 * Exercises a reactive container: a provider tells how to build a value, and a container builds it
 * on demand, keeps it and informs those who depend on it. Tests read, watch or listen, change a
 * source, then compare the reported values and the number of builds. Builders and callbacks hold
 * test locals by reference, so providers are declared before their container and outlive it.
 * Asynchronous builders are coroutines whose end is decided by a Gate, with the event loop run in
 * between. Watches end with the QObject passed as their owner, which is how automatic disposal is
 * provoked.
 */
#include "platform/state/future_provider.h"
#include "platform/state/providers.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

// Lets a test decide when asynchronous work finishes.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Resumes the coroutines waiting on the signal at this moment. The value is not stored, so a
    // coroutine that starts waiting later does not get it; tests must start the work before
    // opening the gate.
    void open(int value) { Q_EMIT opened(value); }
Q_SIGNALS:
    void opened(int value);
};

// Shared by a builder and the dispose callback it registers, so both ends of a value's life can be
// counted.
struct Counters
{
    int builds = 0;
    int disposals = 0;
};

// Turns each event into a line of text such as "updated s", so kind, provider and order can be
// compared as one list. The overrides do not check which events are switched on, so a line for a
// disabled one would show that the filtering before them failed. The inherited constructors let a
// test pass the set of enabled events.
class RecordingObserver : public ProviderObserver
{
public:
    using ProviderObserver::ProviderObserver;
    QStringList events;
    void didAddProvider(const ProviderBase &p, ProviderContainer &) override
    {
        events << u"added "_s + p.name();
    }
    void didUpdateProvider(const ProviderBase &p, ProviderContainer &) override
    {
        events << u"updated "_s + p.name();
    }
    void didDisposeProvider(const ProviderBase &p, ProviderContainer &) override
    {
        events << u"disposed "_s + p.name();
    }
    void providerDidFail(const ProviderBase &p, const QString &error, ProviderContainer &) override
    {
        events << u"failed "_s + p.name() + u": "_s + error;
    }
};

class CounterNotifier : public Notifier<int>
{
public:
    // Goes through setState instead of touching a value directly, since that is what informs the
    // watchers.
    void increment() { setState(state() + 1); }
};

class Basket : public ChangeNotifier
{
public:
    QStringList items;
    void add(const QString &item)
    {
        items << item;
        // Comes after the change, so that listeners looking at items find the new one.
        notifyListeners();
    }
};

} // namespace

class TestState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void providerBuildsOnceAndCaches()
    {
        int builds = 0;
        // The build count is part of the value: the first build gives 42 and a second one 84. That
        // is how the other container below shows that it built for itself.
        const Provider<int> answer(u"answer"_s, [&](Ref) { return ++builds * 42; });
        ProviderContainer container;
        QCOMPARE(container.read(answer), 42);
        QCOMPARE(container.read(answer), 42);
        QCOMPARE(builds, 1);
        // Another container has its own value.
        ProviderContainer other;
        QCOMPARE(other.read(answer), 84);
    }

    void watchedDependencyRebuildsDependent()
    {
        const StateProvider<int> base(u"base"_s, [](Ref) { return 2; });
        int builds = 0;
        const Provider<int> doubled(u"doubled"_s, [&](Ref ref) {
            ++builds;
            return ref.watch(base) * 2;
        });
        ProviderContainer container;
        QObject screen;
        QList<int> seen;
        // The current value, 2 * 2 = 4, is returned and not passed to the callback, so seen starts
        // empty and gets 10 as its first entry.
        QCOMPARE(container.watch(doubled, &screen, [&](int v) { seen << v; }), 4);
        container.setState(base, 5);
        QCOMPARE(seen, QList<int> {10});
        container.setState(base, 5); // equal value: nobody is told
        QCOMPARE(seen, QList<int> {10});
        // One build for the first watch and one for the 5; setting 5 again adds none.
        QCOMPARE(builds, 2);
        QCOMPARE(container.read(doubled), 10);
    }

    void stateSetBeforeFirstReadIsKept()
    {
        const StateProvider<int> page(u"page"_s, [](Ref) { return 1; });
        ProviderContainer container;
        // The value is set before anything has built the provider. The builder's 1 must not
        // replace the 3 at the first read.
        container.setState(page, 3);
        QCOMPARE(container.read(page), 3);
    }

    void unwatchedDependentRebuildsAtNextRead()
    {
        const StateProvider<int> base(u"base"_s, [](Ref) { return 1; });
        int builds = 0;
        const Provider<int> plusOne(u"plusOne"_s, [&](Ref ref) {
            ++builds;
            return ref.watch(base) + 1;
        });
        ProviderContainer container;
        QCOMPARE(container.read(plusOne), 2);
        // Nobody watches plusOne, so neither change builds it. The read then does a single build
        // from the latest base, 8 + 1 = 9, and skips the 7.
        container.setState(base, 7);
        container.setState(base, 8);
        QCOMPARE(builds, 1);
        QCOMPARE(container.read(plusOne), 9);
        QCOMPARE(builds, 2);
    }

    void listenGivesPreviousAndNext()
    {
        const StateProvider<QString> name(u"name"_s, [](Ref) { return u"a"_s; });
        ProviderContainer container;
        QStringList calls;
        // With no owner object the listening goes on until it is closed by its id. Unlike watch,
        // listen does not return the current value, and the callback first runs at the first
        // change.
        const ListenId id
            = container.listen(name, nullptr, [&](const QString &prev, const QString &next) {
                  calls << prev + u">"_s + next;
              });
        QVERIFY(calls.isEmpty());
        container.setState(name, u"b"_s);
        container.setState(name, u"c"_s);
        // From here on the change to "d" must go unheard.
        container.close(id);
        container.setState(name, u"d"_s);
        QCOMPARE(calls, (QStringList {u"a>b"_s, u"b>c"_s}));
    }

    void refListenEndsWithTheBuild()
    {
        const StateProvider<int> source(u"source"_s, [](Ref) { return 0; });
        const StateProvider<int> trigger(u"trigger"_s, [](Ref) { return 0; });
        int heard = 0;
        const Provider<int> listener(u"listener"_s, [&](Ref ref) {
            // Listening does not make the provider depend on source: a change there runs the
            // callback without a rebuild. Only trigger, which is watched, causes one.
            ref.listen(source, [&](int, int) { ++heard; });
            return ref.watch(trigger);
        });
        ProviderContainer container;
        QObject screen;
        // The watch makes the rebuild happen as soon as trigger changes; without a watcher it
        // would wait for the next read.
        container.watch(listener, &screen, [](int) {});
        container.setState(source, 1);
        QCOMPARE(heard, 1);
        container.setState(trigger, 1); // rebuild: the old listen goes, a new one comes
        container.setState(source, 2);
        // 3 would mean that the old listen had survived the rebuild next to the new one, and 1
        // that none was left.
        QCOMPARE(heard, 2);
    }

    void familyKeepsOneProviderPerKey()
    {
        int builds = 0;
        const Family<Provider<QString>, int> label(u"label"_s, [&](Ref, const int &key) {
            ++builds;
            return u"item %1"_s.arg(key);
        });
        // Addresses are compared: asking twice for a key must give the same provider object, not
        // an equal copy.
        QCOMPARE(&label(1), &label(1));
        QVERIFY(&label(1) != &label(2));
        ProviderContainer container;
        QCOMPARE(container.read(label(1)), u"item 1"_s);
        QCOMPARE(container.read(label(2)), u"item 2"_s);
        QCOMPARE(container.read(label(1)), u"item 1"_s);
        QCOMPARE(builds, 2);
        // Affects key 2 alone, so the third build belongs to it and key 1 keeps its value.
        container.invalidate(label(2));
        QCOMPARE(container.read(label(2)), u"item 2"_s);
        QCOMPARE(builds, 3);
    }

    void futureFamilyRunsOncePerKey()
    {
        QStringList fetched;
        const Family<FutureProvider<QString>, QString> customer(
            u"customer"_s, [&](Ref, const QString &id) -> QCoro::Task<QString> {
                // Nothing is awaited, so the coroutine finishes within the watch call and the
                // reads below find data without running the event loop.
                fetched << id;
                co_return u"customer "_s + id;
            });
        ProviderContainer container;
        QObject screen;
        container.watch(customer(u"7"_s), &screen, [](const AsyncValue<QString> &) {});
        container.watch(customer(u"9"_s), &screen, [](const AsyncValue<QString> &) {});
        QCOMPARE(container.read(customer(u"7"_s)), AsyncValue<QString>::data(u"customer 7"_s));
        QCOMPARE(container.read(customer(u"9"_s)).value(), std::optional(u"customer 9"_s));
        container.refresh(customer(u"7"_s));
        // One run for each key when first watched, then a second one for "7" from the refresh; the
        // reads add none.
        QCOMPARE(fetched, (QStringList {u"7"_s, u"9"_s, u"7"_s}));
    }

    void overrideReplacesNotifier()
    {
        const NotifierProvider<CounterNotifier> counter(u"counter"_s);
        ProviderContainer container;
        // The replacement factory sets up a notifier that starts at 40. The increment then gives
        // 41, which shows that notifier and read work on the same instance.
        container.overrideWith(counter, [](Ref) {
            auto n = std::make_unique<CounterNotifier>();
            n->setState(40);
            return n;
        });
        container.notifier(counter)->increment();
        QCOMPARE(container.read(counter), 41);
    }

    void notifierStateReachesWatchers()
    {
        const NotifierProvider<CounterNotifier> counter(u"counter"_s);
        ProviderContainer container;
        QObject screen;
        QList<int> seen;
        QCOMPARE(container.watch(counter, &screen, [&](int v) { seen << v; }), 0);
        CounterNotifier *notifier = container.notifier(counter);
        QSignalSpy changed(notifier, &NotifierBase::changed);
        notifier->increment();
        notifier->increment();
        // The state is 2 already, so neither the signal nor the watcher may fire a third time.
        notifier->setState(2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(seen, (QList<int> {1, 2}));
        QCOMPARE(container.read(counter), 2);
    }

    void changeNotifierTellsOnEveryChange()
    {
        const ChangeNotifierProvider<Basket> basket(u"basket"_s);
        ProviderContainer container;
        QObject screen;
        int calls = 0;
        // The callback is given the same pointer after each change. Leaving out equal values, as
        // done for plain state, would silence it, so each notifyListeners call has to get through.
        Basket *b = container.watch(basket, &screen, [&](Basket *) { ++calls; });
        b->add(u"tea"_s);
        b->add(u"bread"_s);
        QCOMPARE(calls, 2);
        QCOMPARE(container.read(basket)->items, (QStringList {u"tea"_s, u"bread"_s}));
    }

    void futureLoadsThenHoldsData()
    {
        Gate gate;
        const FutureProvider<int> total(u"total"_s, [&](Ref) -> QCoro::Task<int> {
            // The builder stops here until the gate opens, which keeps the provider loading for as
            // long as the test wants.
            const int v = co_await qCoro(&gate, &Gate::opened);
            co_return v;
        });
        ProviderContainer container;
        QObject screen;
        QList<AsyncValue<int>> seen;
        // The loading state is the return value of the watch and is not sent to the callback, so
        // the first entry in seen is the data.
        const AsyncValue<int> first
            = container.watch(total, &screen, [&](const AsyncValue<int> &v) { seen << v; });
        QVERIFY(first.isLoading());
        QVERIFY(!first.value());
        gate.open(12);
        // Runs the event loop until the resumed coroutine has delivered its result, or fails after
        // a timeout.
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.last(), AsyncValue<int>::data(12));

        // Refreshing keeps the last data while it loads.
        container.invalidate(total);
        // Being watched, the provider starts again within invalidate, so the loading state is
        // there without waiting. The new run already waits on the gate when 13 is sent.
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.last().isLoading());
        QCOMPARE(seen.last().value(), std::optional<int>(12));
        gate.open(13);
        QTRY_COMPARE(container.read(total), AsyncValue<int>::data(13));
    }

    void futureFailureBecomesErrorValue_data()
    {
        // The two rows differ in where the exception arises: inside the build call itself, or
        // later when the suspended coroutine resumes. Both must end as the same error value.
        QTest::addColumn<bool>("beforeSuspending");
        QTest::newRow("at once") << true;
        QTest::newRow("after waiting") << false;
    }

    void futureFailureBecomesErrorValue()
    {
        QFETCH(bool, beforeSuspending);
        Gate gate;
        const FutureProvider<int> failing(u"failing"_s, [&](Ref) -> QCoro::Task<int> {
            if (!beforeSuspending)
                co_await qCoro(&gate, &Gate::opened);
            throw std::runtime_error("server gone");
        });
        auto observer = std::make_shared<RecordingObserver>();
        ProviderContainer container;
        // Has to be added before the first build, because in the "at once" row the failure happens
        // during the watch call.
        container.addObserver(observer);
        QObject screen;
        container.watch(failing, &screen, [](const AsyncValue<int> &) {});
        if (!beforeSuspending)
            gate.open(0);
        QTRY_VERIFY(container.read(failing).hasError());
        const AsyncValue<int> value = container.read(failing);
        QCOMPARE(value.error(), u"server gone"_s);
        QVERIFY(observer->events.contains(u"failed failing: server gone"_s));
    }

    void lateFutureResultIsDropped()
    {
        Gate slow;
        Gate fast;
        int run = 0;
        const FutureProvider<int> value(u"value"_s, [&](Ref) -> QCoro::Task<int> {
            // Chosen before suspending: the first run waits on slow and the second on fast, so
            // they can be finished in reverse order.
            Gate *gate = ++run == 1 ? &slow : &fast;
            co_return co_await qCoro(gate, &Gate::opened);
        });
        ProviderContainer container;
        QObject screen;
        QList<AsyncValue<int>> seen;
        container.watch(value, &screen, [&](const AsyncValue<int> &v) { seen << v; });
        container.invalidate(value); // the first run is no longer wanted
        fast.open(2);
        QTRY_COMPARE(container.read(value), AsyncValue<int>::data(2));
        slow.open(1);
        // Gives the outdated result a chance to arrive; without this the check below would prove
        // nothing.
        QCoreApplication::processEvents();
        QCOMPARE(container.read(value), AsyncValue<int>::data(2));
        // The dropped value must not have been shown for a moment either.
        QVERIFY(!seen.contains(AsyncValue<int>::data(1)));
    }

    void autoDisposeGoesWithLastWatcher()
    {
        Counters counters;
        const Provider<int> screenOwned(
            u"screenOwned"_s,
            [&](Ref ref) {
                ++counters.builds;
                ref.onDispose([&] { ++counters.disposals; });
                return 1;
            },
            Lifetime::AutoDispose);
        ProviderContainer container;
        // Held by pointer so that each owner can be destroyed at a chosen moment, which ends its
        // watch.
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        container.watch(screenOwned, first.get(), [](int) {});
        container.watch(screenOwned, second.get(), [](int) {});
        first.reset();
        // Disposal may wait for the event loop, so the loop runs once before checking that the
        // second watcher still holds the value.
        QCoreApplication::processEvents();
        QVERIFY(container.contains(screenOwned));
        second.reset();
        QTRY_VERIFY(!container.contains(screenOwned));
        // Two watchers shared a single value, so it is disposed of once.
        QCOMPARE(counters.disposals, 1);
        // Watched again later: built anew.
        QObject third;
        container.watch(screenOwned, &third, [](int) {});
        QCOMPARE(counters.builds, 2);
    }

    void autoDisposeKeptAliveByDependent()
    {
        const Provider<int> inner(
            u"inner"_s, [](Ref) { return 3; }, Lifetime::AutoDispose);
        // The watch inside this builder is the only thing that keeps inner alive; the test itself
        // never watches inner.
        const Provider<int> outer(
            u"outer"_s, [&](Ref ref) { return ref.watch(inner); }, Lifetime::AutoDispose);
        const Provider<int> keptAlive(u"keptAlive"_s, [](Ref) { return 4; });
        ProviderContainer container;
        {
            // The braces end the life of screen, and with it the watch on outer. Then outer goes,
            // and inner follows once its last dependent is gone.
            QObject screen;
            container.watch(outer, &screen, [](int) {});
            // Read without a watcher, but its default lifetime keeps it in the container even so.
            container.read(keptAlive);
            QCoreApplication::processEvents();
            QVERIFY(container.contains(inner));
        }
        QTRY_VERIFY(!container.contains(outer));
        QTRY_VERIFY(!container.contains(inner));
        QVERIFY(container.contains(keptAlive));
    }

    void overrideReplacesRequiredProvider()
    {
        // The return type has to be written out, because a lambda that only throws would be
        // deduced as returning void.
        const Provider<QString> store(u"storeProvider"_s, [](Ref) -> QString {
            throw std::logic_error("storeProvider read without its override");
        });
        const Provider<int> storeLength(u"storeLength"_s,
                                        [&](Ref ref) { return int(ref.watch(store).size()); });
        ProviderContainer plain;
        // A throwing builder does not throw out of read: the caller gets a default-constructed
        // value, and the message is kept for errorOf.
        QCOMPARE(plain.read(store), QString());
        QCOMPARE(plain.errorOf(store), u"storeProvider read without its override"_s);

        ProviderContainer overridden;
        // The throwing builder is not run at all. storeLength, which watches store, sees the
        // replacement: "loaded" has 6 characters.
        overridden.overrideWithValue(store, u"loaded"_s);
        QCOMPARE(overridden.read(storeLength), 6);
        QVERIFY(overridden.errorOf(store).isEmpty());
    }

    void circularDependencyFails()
    {
        // Each builder needs the other provider, and pair.b is still empty when pair.a is made.
        // The pointers are followed only when a build runs, and by then both are set.
        struct Pair
        {
            std::unique_ptr<Provider<int>> a, b;
        } pair;
        pair.a = std::make_unique<Provider<int>>(u"a"_s,
                                                 [&](Ref ref) { return ref.watch(*pair.b) + 1; });
        pair.b = std::make_unique<Provider<int>>(u"b"_s,
                                                 [&](Ref ref) { return ref.watch(*pair.a) + 1; });
        ProviderContainer container;
        // Building a asks for b, which asks for a while that is still being built. This must end
        // in an error instead of endless recursion. The returned value does not matter here.
        container.read(*pair.a);
        QCOMPARE(container.errorOf(*pair.a), u"a depends on itself"_s);
    }

    void observerEventsSwitchable_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QStringList>("expected");
        // This list also fixes the order: a failing provider is reported as added before it is
        // reported as failed, and s is disposed of before f.
        QTest::newRow("all") << int(ProviderObserver::allEvents)
                             << QStringList {u"added s"_s,       u"updated s"_s,  u"added f"_s,
                                             u"failed f: bad"_s, u"disposed s"_s, u"disposed f"_s};
        QTest::newRow("none") << 0 << QStringList {};
        QTest::newRow("added") << int(ProviderEvent::Added)
                               << QStringList {u"added s"_s, u"added f"_s};
        QTest::newRow("updated") << int(ProviderEvent::Updated) << QStringList {u"updated s"_s};
        QTest::newRow("disposed") << int(ProviderEvent::Disposed)
                                  << QStringList {u"disposed s"_s, u"disposed f"_s};
        QTest::newRow("failed") << int(ProviderEvent::Failed) << QStringList {u"failed f: bad"_s};
    }

    void observerEventsSwitchable()
    {
        QFETCH(int, enabled);
        QFETCH(QStringList, expected);
        const StateProvider<int> s(
            u"s"_s, [](Ref) { return 0; }, Lifetime::AutoDispose);
        const Provider<int> f(
            u"f"_s, [](Ref) -> int { throw std::runtime_error("bad"); }, Lifetime::AutoDispose);
        // The row's integer is turned back into a set of events here, 0 meaning none.
        auto observer = std::make_shared<RecordingObserver>(ProviderEvents::fromInt(enabled));
        ProviderContainer container;
        container.addObserver(observer);
        {
            QObject screen;
            container.watch(s, &screen, [](int) {});
            container.setState(s, 1);
            // Nobody watches f, so the read alone builds it. It is disposed of all the same, being
            // AutoDispose without a watcher.
            container.read(f);
        }
        // Both must be gone before the comparison, or the disposed lines could still be missing.
        QTRY_VERIFY(!container.contains(s) && !container.contains(f));
        QCOMPARE(observer->events, expected);
    }

    void observerSwitchesAtRunTime()
    {
        const StateProvider<int> s(u"s"_s, [](Ref) { return 0; });
        auto observer = std::make_shared<RecordingObserver>();
        // Switched off before the change to 1, so that update is lost and not delivered later. The
        // single "updated s" comes from the change to 2.
        observer->setEnabled(ProviderEvent::Updated, false);
        ProviderContainer container;
        container.addObserver(observer);
        container.read(s);
        container.setState(s, 1);
        observer->setEnabled(ProviderEvent::Updated, true);
        container.setState(s, 2);
        QCOMPARE(observer->events, (QStringList {u"added s"_s, u"updated s"_s}));
    }

    void asyncNotifierLastRunWins()
    {
        Gate first;
        Gate second;
        // Captures nothing; the gate is a parameter, so the pointer is copied into the coroutine
        // and stays valid while it is suspended.
        auto waitFor
            = [](Gate *gate) -> QCoro::Task<int> { co_return co_await qCoro(gate, &Gate::opened); };
        AsyncNotifier<int> notifier;
        notifier.run(waitFor(&first));
        // Replaces the run started just before: from now on only this result counts, even though
        // the first coroutine is still waiting and ends later.
        notifier.run(waitFor(&second));
        QVERIFY(notifier.state().isLoading());
        second.open(2);
        QTRY_COMPARE(notifier.state(), AsyncValue<int>::data(2));
        first.open(1);
        QCoreApplication::processEvents();
        QCOMPARE(notifier.state(), AsyncValue<int>::data(2));
        // An error set by hand keeps the last data beside it, so 2 can still be read.
        notifier.setError(u"lost"_s);
        QVERIFY(notifier.state().hasError());
        QCOMPARE(notifier.state().value(), std::optional<int>(2));
    }

    void refUnmountedAfterDisposal()
    {
        // Starts empty because a Ref is obtained only inside a builder; the copy stored there
        // outlives the build.
        std::optional<Ref> kept;
        const Provider<int> p(u"p"_s, [&](Ref ref) {
            kept = ref;
            return 1;
        });
        const StateProvider<int> other(u"other"_s, [](Ref) { return 5; });
        {
            ProviderContainer container;
            container.read(p);
            QVERIFY(kept->mounted());
            QCOMPARE(kept->read(other), 5);
            // Ends the build the copy belongs to, although the container itself lives on. Nothing
            // has read p again, so the Ref is already unmounted before any new build.
            container.invalidate(p);
            QVERIFY(!kept->mounted());
            // Reading through an unmounted Ref gives a default value, 0 for int, and not the 5
            // held by the container. It does not throw.
            QCOMPARE(kept->read(other), 0);
        }
    }
};

// The QCoreApplication made here also provides the event loop that the waiting macros and the
// deferred disposal rely on.
QTEST_GUILESS_MAIN(TestState)
#include "test_state.moc"
