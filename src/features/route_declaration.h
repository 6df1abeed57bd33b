#pragma once

// How a screen declares its route: once, in its feature's folder, with the name and path, the
// type of the value it is opened with, the rights it asks (from that value where they depend
// on it) and how its page is made. The route table, the access check, the pending page and
// the error page's reason all come from the declarations the app lists.
//
// The value travels in the router's untyped extra. Where the type is known a push goes
// through pushRoute, which does not compile with a value of another type; where it is not (a
// notification's payload) the route reads the extra and refuses another type with its own
// reason.

#include "features/feature_pages.h"
#include "features/route_screens.h"

#include <QVariant>
#include <concepts>
#include <optional>
#include <type_traits>
#include <variant>

namespace kv {

// The value of a route that is opened with nothing; an extra handed to it is not read.
struct NoValue
{
    bool operator==(const NoValue &) const = default;
};

// How a value of the type is read from the router's extra and written to it. The generic
// form takes exactly that type; the specialisations below say what else they take.
template<typename V> struct RouteValue
{
    // nullopt: the extra is missing or of another type.
    static std::optional<V> read(const QVariant &extra)
    {
        if (extra.metaType() != QMetaType::fromType<V>())
            return std::nullopt;
        return extra.value<V>();
    }
    static QVariant write(const V &value) { return QVariant::fromValue(value); }
};

template<> struct RouteValue<NoValue>
{
    static std::optional<NoValue> read(const QVariant &) { return NoValue {}; }
    static QVariant write(const NoValue &) { return {}; }
};

// An optional value: no extra is none, a value of the type is that value, anything else is
// refused.
template<typename V> struct RouteValue<std::optional<V>>
{
    static std::optional<std::optional<V>> read(const QVariant &extra)
    {
        if (!extra.isValid())
            return std::optional<V> {};
        const std::optional<V> value = RouteValue<V>::read(extra);
        if (!value)
            return std::nullopt;
        return std::optional<std::optional<V>>(std::in_place, *value);
    }
    static QVariant write(const std::optional<V> &value)
    {
        return value ? RouteValue<V>::write(*value) : QVariant();
    }
};

// A record's id: any of the integer kinds a screen may hand over.
template<> struct RouteValue<qint64>
{
    static std::optional<qint64> read(const QVariant &extra)
    {
        const int id = extra.metaType().id();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
            || id == QMetaType::ULongLong)
            return extra.toLongLong();
        return std::nullopt;
    }
    static QVariant write(qint64 value) { return value; }
};

// One of several kinds, the first that reads in their order; std::monostate last makes
// every other extra read as none.
template<typename... Vs> struct RouteValue<std::variant<Vs...>>
{
    using Value = std::variant<Vs...>;
    static std::optional<Value> read(const QVariant &extra)
    {
        std::optional<Value> out;
        (void)((out = readAs<Vs>(extra)) || ...);
        return out;
    }
    static QVariant write(const Value &value)
    {
        return std::visit([](const auto &v) { return writeAs(v); }, value);
    }

private:
    template<typename V> static std::optional<Value> readAs(const QVariant &extra)
    {
        if constexpr (std::is_same_v<V, std::monostate>)
            return Value {std::monostate {}};
        else if (const std::optional<V> v = RouteValue<V>::read(extra))
            return Value {*v};
        return std::nullopt;
    }
    template<typename V> static QVariant writeAs(const V &value)
    {
        if constexpr (std::is_same_v<V, std::monostate>)
            return {};
        else
            return RouteValue<V>::write(value);
    }
};

// A route by name with the type of its value: what screens push. Every route's name is
// declared once, in features/routes.h, so that a screen of one feature can open another's.
template<typename V> struct Route
{
    using Value = V;
    const char16_t *name;
    QString routeName() const { return QString::fromUtf16(name); }
};

// Opens a route whose value type is known: a value that does not convert to it does not
// compile.
template<typename V>
requires(!std::is_same_v<V, NoValue>) void pushRoute(Router &router, const Route<V> &route,
                                                     std::type_identity_t<V> value,
                                                     const QHash<QString, QString> &params = {})
{
    router.pushNamed(route.routeName(), params, RouteValue<V>::write(value));
}

inline void pushRoute(Router &router, const Route<NoValue> &route,
                      const QHash<QString, QString> &params = {})
{
    router.pushNamed(route.routeName(), params);
}

// Replaces the stack with the route.
template<typename V>
requires(!std::is_same_v<V, NoValue>) void goRoute(Router &router, const Route<V> &route,
                                                   std::type_identity_t<V> value,
                                                   const QHash<QString, QString> &params = {})
{
    router.goNamed(route.routeName(), params, RouteValue<V>::write(value));
}

inline void goRoute(Router &router, const Route<NoValue> &route,
                    const QHash<QString, QString> &params = {})
{
    router.goNamed(route.routeName(), params);
}

// What a route opens for its value: a screen by its class name and its arguments (the
// pending page carries both), or a refusal of the value.
RouteScreen opens(const QString &screen, QVariantMap arguments = {});
// The value does not do for the screen: the error page says the route needs `expected`.
RouteScreen needs(const QString &expected);

// The screen of a route opened with an optional record id, handed to the page under the
// argument's name when there is one.
inline std::function<RouteScreen(const std::optional<qint64> &, bool)>
opensWithId(const QString &screen, const QString &argument)
{
    return [screen, argument](const std::optional<qint64> &id, bool) {
        QVariantMap arguments;
        if (id)
            arguments.insert(argument, *id);
        return opens(screen, arguments);
    };
}

// A rule that asks the same rights whatever the route's value.
template<typename V> std::function<RouteAccess(const V &)> asking(RouteAccess access)
{
    return [access](const V &) { return access; };
}

// One route, with its value type erased: what the app lists and the router is built from.
struct RouteDeclaration
{
    QString name;
    QString path;
    // The rule for the extra; a value the route refuses asks what its default value asks.
    std::function<RouteAccess(const QVariant &extra)> access;
    // What the route opens for the extra: the screen, or Failed with the reason.
    std::function<RouteScreen(const RouterState &state, bool wide)> screen;
    // Builds the page of an extra that the route has read; empty: the pending page.
    PageBuilder page;
};

// A route's declaration in its typed form.
template<typename V> struct RouteSpec
{
    Route<V> route;
    QString path = {}; // empty: "/" and the name
    // The rule for the value; empty: every signed-in user.
    std::function<RouteAccess(const V &value)> access = {};
    // The type of the value in the error page's text, for a route that refuses an extra.
    QString expected = {};
    // What the route opens for the value (the path's parameters join its arguments).
    std::function<RouteScreen(const V &value, bool wide)> screen = {};
    // Builds the page; empty: the pending page, which carries the screen and its arguments.
    std::function<QWidget *(const PageContext &context, const V &value)> page = {};
};

// The error page's reason for a route that refused its extra.
QString routeNeedsText(const QString &expected, const QString &route);

template<typename V> RouteDeclaration declareRoute(RouteSpec<V> spec)
{
    RouteDeclaration d;
    d.name = spec.route.routeName();
    d.path = spec.path.isEmpty() ? u'/' + d.name : spec.path;
    d.access = [access = spec.access](const QVariant &extra) {
        if (!access)
            return RouteAccess {};
        return access(RouteValue<V>::read(extra).value_or(V {}));
    };
    d.screen = [spec](const RouterState &state, bool wide) {
        const std::optional<V> value = RouteValue<V>::read(state.extra);
        RouteScreen out = value ? spec.screen(*value, wide) : needs(spec.expected);
        if (out.outcome == RouteScreen::Outcome::Failed) {
            out.error = routeNeedsText(out.error, state.name);
            return out;
        }
        // The path's parameters are the screen's arguments too.
        for (auto it = state.pathParameters.begin(); it != state.pathParameters.end(); ++it)
            out.arguments.insert(it.key(), it.value());
        return out;
    };
    if (spec.page)
        d.page = [page = spec.page](const PageContext &c) -> QWidget * {
            const std::optional<V> value = RouteValue<V>::read(c.state.extra);
            return value ? page(c, *value) : nullptr;
        };
    return d;
}

using RouteDeclarations = QList<RouteDeclaration>;

// The declaration of a route name among the ones given; nullptr when none has it.
const RouteDeclaration *findRoute(const RouteDeclarations &routes, const QString &name);

// The access rule of a route for the extra it is opened with; unknown routes are open (the
// router refuses them itself).
RouteAccess routeAccess(const RouteDeclarations &routes, const QString &route,
                        const QVariant &extra = {});

// What a route opens for a location: the access first (against the user's access), then the
// value. wide decides a screen that has a wide and a narrow form at the time of the build.
// Unknown: Failed with the name.
RouteScreen routeScreen(const RouteDeclarations &routes, const RouterState &state, bool wide,
                        const UserAccess &user);
// The same for the session's user (sessionUserAccess()).
RouteScreen routeScreen(const RouteDeclarations &routes, const RouterState &state, bool wide);

// The page of a declared route: the refusal page, nullptr for a refused value (the router's
// error page shows instead), the screen's page, or the pending page with the screen's name
// and arguments.
QWidget *buildRoutePage(const RouteDeclaration &route, const PageContext &context);

} // namespace kv
