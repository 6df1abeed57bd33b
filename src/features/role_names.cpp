/*
 * Maps each role to its name in Kurdish, Persian or English and lists the named roles for
 * choosing. roleNames takes its texts from roleDisplayName, so a new role has to be added to both
 * the switch and the list.
 */
#include "features/role_names.h"

#include "core/texts.h"

using namespace Qt::StringLiterals;

namespace kv {

QString roleDisplayName(AppRoles role)
{
    switch (role) {
    case AppRoles::GUEST:
        return Tr {u"میوان"_s, u"مهمان"_s, u"Guest"_s};
    case AppRoles::CUSTOMER:
        return Tr {u"کەس/کۆمپانیا"_s, u"طرف حساب"_s, u"Customer"_s};
    case AppRoles::VISITOR:
        return Tr {u"سەردانکەر"_s, u"ویزیتور"_s, u"Visitor"_s};
    case AppRoles::DISTRIBUTOR:
        return Tr {u"دابەشکەر"_s, u"توزیع کننده"_s, u"Distributor"_s};
    case AppRoles::CASHER:
        return Tr {u"دهخلدار"_s, u"صندوقدار"_s, u"Casher"_s};
    case AppRoles::SELLER:
        return Tr {u"فرۆشیار"_s, u"فروشنده"_s, u"Seller"_s};
    case AppRoles::STOREKEEPER:
        return Tr {u"پارێزەری کۆگا"_s, u"انباردار"_s, u"Store Keeper"_s};
    case AppRoles::MANAGER:
        return Tr {u"بەڕێوەبەر"_s, u"مدیر"_s, u"manager"_s};
    case AppRoles::ADMIN:
        return Tr {u"خاوەن "_s, u"مالک"_s, u"owner"_s};
    // No role has no name: the caller gets an empty string, as it does for a value outside the
    // enum.
    case AppRoles::NON:
        break;
    }
    return {};
}

QList<std::pair<AppRoles, QString>> roleNames()
{
    QList<std::pair<AppRoles, QString>> out;
    // The order here is the display order, and NON is left out. The names are fixed at the time of
    // the call, so a list kept across a language change has to be fetched again.
    for (AppRoles role : {AppRoles::GUEST, AppRoles::CUSTOMER, AppRoles::VISITOR,
                          AppRoles::DISTRIBUTOR, AppRoles::CASHER, AppRoles::SELLER,
                          AppRoles::STOREKEEPER, AppRoles::MANAGER, AppRoles::ADMIN})
        out.append({role, roleDisplayName(role)});
    return out;
}

} // namespace kv
