/*
 * Turns locations into page states and keeps them as a stack. Navigation by name first builds a
 * location from the route table; resolve then matches a location, asks the redirect and repeats
 * until the redirect has nothing new to say. Failures become states too, with their error set, so
 * they land on the stack like other pages. Each change of the stack is followed by stackChanged,
 * and the page keys let a listener tell kept pages from new ones.
 */
#include "platform/router/router.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Empty parts are dropped, so "/a//b/" equals "/a/b", and "/" has no segments at all.
QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

struct ParamSpec
{
    QString name;
    QString pattern; // empty: any one segment
};

// For ":tab(home|products)" the parenthesis is at 4, so the name is the 3 characters after the
// colon and the pattern the 13 from position 5. The last character is taken to be the closing
// parenthesis. A pattern cannot contain "/", because paths are split before they get here.
std::optional<ParamSpec> paramOf(const QString &segment)
{
    if (!segment.startsWith(u':'))
        return std::nullopt;
    const qsizetype open = segment.indexOf(u'(');
    if (open < 0)
        return ParamSpec {segment.mid(1), {}};
    return ParamSpec {segment.mid(1, open - 1), segment.mid(open + 1, segment.size() - open - 2)};
}

} // namespace

Router::Router(QList<RouteDef> routes, Redirect redirect, int redirectLimit, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
    , m_redirectLimit(redirectLimit)
{
}

std::optional<QString> Router::namedLocation(const QString &name,
                                             const QHash<QString, QString> &params) const
{
    for (const RouteDef &route : m_routes) {
        if (route.name != name)
            continue;
        QStringList out;
        for (const QString &segment : segmentsOf(route.path)) {
            // Encoded so that a "?" or "#" in a value does not end the path: "/item/:id" with id
            // "a?b" gives "/item/a%3Fb".
            if (const auto param = paramOf(segment))
                out << QString::fromUtf8(QUrl::toPercentEncoding(params.value(param->name)));
            else
                out << segment;
        }
        return u"/"_s + out.join(u'/');
    }
    return std::nullopt;
}

RouterState Router::match(const QString &location) const
{
    RouterState state;
    state.location = location;
    const QUrl url(location);
    // A location that is only a query, such as "?x=1", counts as the root.
    state.matchedLocation = url.path().isEmpty() ? u"/"_s : url.path();
    const QUrlQuery query(url);
    // When a query key is repeated, its last value stays.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        state.queryParameters.insert(item.first, item.second);

    const QStringList wanted = segmentsOf(state.matchedLocation);
    // The first route that fits wins, so the table's order matters: "/item/new" has to stand
    // before "/item/:id", which would also take it.
    for (const RouteDef &route : m_routes) {
        const QStringList pattern = segmentsOf(route.path);
        if (pattern.size() != wanted.size())
            continue;
        QHash<QString, QString> params;
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            if (const auto param = paramOf(pattern[i])) {
                const QString value = QUrl::fromPercentEncoding(wanted[i].toUtf8());
                if (!param->pattern.isEmpty()) {
                    // Anchored so that the whole value must fit: "home" passes (home|products),
                    // "homes" does not.
                    const QRegularExpression re(
                        QRegularExpression::anchoredPattern(param->pattern));
                    ok = re.match(value).hasMatch();
                }
                params.insert(param->name, value);
            } else {
                ok = pattern[i] == wanted[i];
            }
        }
        if (ok) {
            state.name = route.name;
            state.pathParameters = params;
            return state;
        }
    }
    // The name stays empty here, and the redirect still gets to see this state.
    state.error = u"no routes for location: %1"_s.arg(location);
    return state;
}

RouterState Router::resolveOnce(RouterState state) const
{
    // match builds a fresh state, which would lose the caller's extra.
    const QVariant extra = state.extra;
    state = match(state.location);
    state.extra = extra;
    return state;
}

RouterState Router::resolve(const QString &location, const QVariant &extra) const
{
    QStringList visited {location};
    RouterState state;
    state.location = location;
    state.extra = extra;
    state = resolveOnce(state);
    int redirects = 0;
    while (m_redirect) {
        const auto target = m_redirect(state);
        // A redirect that names the location already reached counts as none; otherwise a rule such
        // as "go to sign-in" would loop on the sign-in page itself.
        if (!target || *target == state.location)
            break;
        // With a limit of 5 the fifth redirect is still followed and the sixth gives the error
        // state. That state carries the location first asked for, and its message lists the
        // locations tried, without the refused target.
        if (++redirects > m_redirectLimit) {
            RouterState failed;
            failed.location = location;
            failed.matchedLocation = location;
            failed.error = u"too many redirects %1"_s.arg(visited.join(u" => "_s));
            failed.pageKey = u"p%1"_s.arg(m_nextKey++);
            return failed;
        }
        visited << *target;
        RouterState next;
        next.location = *target;
        next.extra = extra;
        state = resolveOnce(next);
    }
    // Each resolve takes a new key, even for a location already on the stack, so two pages of one
    // location stay distinct. The counter is mutable because resolve is const.
    state.pageKey = u"p%1"_s.arg(m_nextKey++);
    return state;
}

RouterState Router::unknownNameState(const QString &name) const
{
    RouterState failed;
    failed.location = name;
    failed.error = u"no route named: %1"_s.arg(name);
    failed.pageKey = u"p%1"_s.arg(m_nextKey++);
    return failed;
}

void Router::go(const QString &location, const QVariant &extra)
{
    m_stack = {resolve(location, extra)};
    Q_EMIT stackChanged();
}

void Router::goNamed(const QString &name, const QHash<QString, QString> &params,
                     const QVariant &extra)
{
    const auto location = namedLocation(name, params);
    if (!location) {
        // An unknown name still navigates, to a page that carries the error.
        m_stack = {unknownNameState(name)};
        Q_EMIT stackChanged();
        return;
    }
    go(*location, extra);
}

void Router::push(const QString &location, const QVariant &extra)
{
    m_stack.append(resolve(location, extra));
    Q_EMIT stackChanged();
}

void Router::pushNamed(const QString &name, const QHash<QString, QString> &params,
                       const QVariant &extra)
{
    const auto location = namedLocation(name, params);
    if (!location) {
        m_stack.append(unknownNameState(name));
        Q_EMIT stackChanged();
        return;
    }
    push(*location, extra);
}

bool Router::pop()
{
    // The bottom page stays; an empty stack gives false as well.
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    Q_EMIT stackChanged();
    return true;
}

// Lets a page close itself late: if another page has since come on top, the keys differ and
// nothing is removed.
bool Router::popIfCurrent(const QString &pageKey)
{
    if (m_stack.isEmpty() || m_stack.last().pageKey != pageKey)
        return false;
    return pop();
}

void Router::refresh()
{
    if (m_stack.isEmpty())
        return;
    bool changed = false;
    QList<RouterState> next;
    // The stored location is the one reached after redirects, so an unchanged page resolves to
    // itself. If "/cart" now leads to "/login", the stack /home, /cart, /pay becomes /home,
    // /login.
    for (const RouterState &page : m_stack) {
        RouterState again = resolve(page.location, page.extra);
        if (again.location == page.location && again.name == page.name
            && again.error == page.error) {
            next.append(page); // same page: keep its key so its widget survives
        } else {
            // A redirect now sends this page elsewhere: the stack ends there.
            next.append(again);
            changed = true;
            break;
        }
    }
    // Without a change the stack is left alone and no signal goes out; the fresh keys taken above
    // are simply dropped.
    if (changed) {
        m_stack = next;
        Q_EMIT stackChanged();
    }
}

} // namespace kv
