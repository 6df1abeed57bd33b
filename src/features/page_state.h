#pragma once

// A screen's state held in the page's provider scope under the route's page key, so that a
// rebuild of the page (a language switch rebuilds every open page) finds what the user had
// typed, and two pages of one route on the stack keep a state each. The state goes with the
// last page that holds it.

#include "features/feature_pages.h"
#include "platform/state/provider_container.h"

#include <QObject>
#include <memory>

namespace kv {

// The slot of one page's state; empty until the page makes it.
template<typename S> struct PageStateSlot
{
    std::unique_ptr<S> state;
};

template<typename S>
using PageStateFamily = Family<Provider<std::shared_ptr<PageStateSlot<S>>>, QString>;

// The family of a kind of state: one provider per page key, disposed when no page listens.
template<typename S> const PageStateFamily<S> &pageStateFamily(const QString &name)
{
    static const PageStateFamily<S> family(
        name, [](Ref, const QString &) { return std::make_shared<PageStateSlot<S>>(); },
        Lifetime::AutoDispose);
    return family;
}

// The state of the page of `context`, kept alive while `page` lives; `make` builds it when
// the scope holds none yet, or `fits` says the one held belongs to other data.
template<typename S, typename Make, typename Fits>
S &pageState(const QString &name, const PageContext &context, QObject *page, Make &&make,
             Fits &&fits)
{
    const auto &provider = pageStateFamily<S>(name)(context.state.pageKey);
    // Listening keeps the state while the page lives; a rebuilt page listens before the old
    // one goes, so the state carries over.
    context.scope->listen(provider, page, [](const auto &, const auto &) {});
    const std::shared_ptr<PageStateSlot<S>> slot = context.scope->read(provider);
    if (!slot->state || !fits(*slot->state))
        slot->state = make();
    return *slot->state;
}

// The state of one part of the page (a pane that stands more than once on a page: the
// history's pages of lines), kept under the page key and the part's name.
template<typename S, typename Make, typename Fits>
S &pageState(const QString &name, const QString &part, const PageContext &context, QObject *page,
             Make &&make, Fits &&fits)
{
    PageContext keyed = context;
    keyed.state.pageKey += u'#' + part;
    return pageState<S>(name, keyed, page, std::forward<Make>(make), std::forward<Fits>(fits));
}

template<typename S, typename Make>
S &pageState(const QString &name, const PageContext &context, QObject *page, Make &&make)
{
    return pageState<S>(name, context, page, std::forward<Make>(make),
                        [](const S &) { return true; });
}

} // namespace kv
