#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kv {

// What the router knows of the location being resolved.
struct RouterState
{
    QString location; // the full location asked for, query included
    QString matchedLocation; // its path
    QString name; // the matched route's name; empty when nothing matched
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;
    QVariant extra;
    QString error; // set when resolving failed
    QString pageKey;
};

// A named route with a path pattern. Segments starting with ":" are parameters; a parameter
// may carry an anchored pattern in parentheses, as in ":tab(home|products)". Paths compare
// case-sensitively.
struct RouteDef
{
    QString name;
    QString path;
};

class Router : public QObject
{
    Q_OBJECT

public:
    using Redirect = std::function<std::optional<QString>(const RouterState &)>;

    explicit Router(QList<RouteDef> routes, Redirect redirect = {}, int redirectLimit = 5,
                    QObject *parent = nullptr);

    const QList<RouteDef> &routes() const { return m_routes; }
    void setRedirect(Redirect redirect) { m_redirect = std::move(redirect); }
    int redirectLimit() const { return m_redirectLimit; }

    // The location of a route name with its parameters filled in; nullopt for an unknown name.
    std::optional<QString> namedLocation(const QString &name,
                                         const QHash<QString, QString> &params = {}) const;

    // Resolves a location through the redirect, without navigating.
    RouterState resolve(const QString &location, const QVariant &extra = {}) const;

    // Replaces the whole stack with the location.
    void go(const QString &location, const QVariant &extra = {});
    void goNamed(const QString &name, const QHash<QString, QString> &params = {},
                 const QVariant &extra = {});
    // Puts the location on top of the stack.
    void push(const QString &location, const QVariant &extra = {});
    void pushNamed(const QString &name, const QHash<QString, QString> &params = {},
                   const QVariant &extra = {});
    // Removes the top page; false when only one is left.
    bool pop();
    // Removes the given page if it is the top one; false otherwise.
    bool popIfCurrent(const QString &pageKey);

    // Re-runs the redirect for every page on the stack, as after a change of sign-in status.
    void refresh();

    const QList<RouterState> &stack() const { return m_stack; }
    RouterState current() const { return m_stack.isEmpty() ? RouterState {} : m_stack.last(); }

Q_SIGNALS:
    void stackChanged();

private:
    RouterState match(const QString &location) const;
    RouterState resolveOnce(RouterState state) const;
    // The state shown for a route name that the table does not hold.
    RouterState unknownNameState(const QString &name) const;

    QList<RouteDef> m_routes;
    Redirect m_redirect;
    int m_redirectLimit;
    QList<RouterState> m_stack;
    mutable quint64 m_nextKey = 1;
};

} // namespace kv
