/*
 * Holds the process-wide table of rights and answers whether the current user may act. The table
 * starts as the defaults; a sign-in either lays the server's rows over them or, on failure, zeroes
 * them, and the state beside it records which. hasAccess() lets managers pass before it looks at
 * the table, so their entries count only for adminOnly questions. Nothing here takes a lock, so
 * callers must keep to one thread.
 */
#include "api/access_rights.h"

#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

AccessMap defaultAccessMap()
{
    using R = AppRoles;
    const qint64 read = ActBits(Act::Read);
    const qint64 full = ActBits(Act::FULL);
    const qint64 owner = ActBits(Act::FULLOWNER);
    // Roles in the order of the columns below.
    const R roles[] = {R::GUEST,       R::CUSTOMER,    R::VISITOR, R::SELLER, R::STOREKEEPER,
                       R::DISTRIBUTOR, R::CASHER,      R::MANAGER, R::ADMIN};
    // Values are matched to roles by position, so a row needs exactly nine. In the Buy row the
    // fifth and sixth give STOREKEEPER and DISTRIBUTOR full rights.
    const auto row = [&](std::initializer_list<qint64> values) {
        AccessRow r;
        int i = 0;
        for (const qint64 v : values)
            r.insert(roles[i++], v);
        return r;
    };
    const qint64 n = 0;
    AccessMap map;
    map.insert(TransType::Product, row({read, read, read, read, full, full, read, full, full}));
    map.insert(TransType::Customer, row({n, n, full, n, n, n, n, full, full}));
    map.insert(TransType::Buy, row({n, n, n, n, full, full, n, full, full}));
    map.insert(TransType::Sell, row({n, n, n, n, n, n, n, full, full}));
    map.insert(TransType::PreSell, row({n, owner, owner, owner, full, full, n, full, full}));
    for (const TransType managers :
         {TransType::RevertSell, TransType::RevertBuy, TransType::CashRecDoc,
          TransType::CashPayDoc, TransType::CardRecDoc, TransType::CardPayDoc,
          TransType::ChequeRec, TransType::ChequePay})
        map.insert(managers, row({n, n, n, n, n, n, n, full, full}));
    map.insert(TransType::Outgo, row({n, n, n, n, n, n, full, full, full}));
    map.insert(TransType::Income, row({n, n, n, n, n, n, full, full, full}));
    // Even ADMIN and MANAGER hold only Read here, which matters to a MANAGER asked with adminOnly.
    map.insert(TransType::Flags, row({n, n, n, n, n, n, n, read, read}));
    return map;
}

namespace {
AccessRightsState &rightsState()
{
    static AccessRightsState state = AccessRightsState::Defaults;
    return state;
}
} // namespace

AccessMap &accessMap()
{
    static AccessMap map = defaultAccessMap();
    return map;
}

void initDefaultAccessMap()
{
    accessMap() = defaultAccessMap();
    rightsState() = AccessRightsState::Defaults;
}

AccessRightsState accessRightsState()
{
    return rightsState();
}

int applyAccessRows(const QList<Access> &rows)
{
    // Starting from the defaults keeps rows of an earlier sign-in from lingering. An empty list
    // thus leaves the defaults, marked Loaded.
    initDefaultAccessMap();
    AccessMap &map = accessMap();
    int applied = 0;
    for (const Access &row : rows) {
        const auto part = map.find(row.typeRef);
        if (part == map.end() || row.groupRef == AppRoles::NON) {
            logWarning(u"Access row %1 skipped: %2 / %3 is not in the table"_s.arg(row.id).arg(
                enumText(row.typeRef), enumText(row.groupRef)));
            continue;
        }
        // Replaces the whole value and merges no bits. A later row for the same pair wins, and
        // both are counted.
        part->insert(row.groupRef, row.value);
        ++applied;
    }
    rightsState() = AccessRightsState::Loaded;
    return applied;
}

void denyAllAccess()
{
    // Entries are zeroed and not removed, so the parts stay for later lookups.
    AccessMap &map = accessMap();
    for (auto part = map.begin(); part != map.end(); ++part)
        for (auto entry = part->begin(); entry != part->end(); ++entry)
            entry.value() = 0;
    rightsState() = AccessRightsState::Failed;
}

bool isAdminOrManager()
{
    return isManagerRole(currentUser().appRole);
}

bool isAdmin()
{
    return currentUser().appRole == AppRoles::ADMIN;
}

bool hasAccess(TransType part, Act act, bool adminOnly)
{
    const AppRoles role = currentUser().appRole;
    if (!adminOnly && isManagerRole(role))
        return true;
    if (adminOnly && role == AppRoles::ADMIN)
        return true;
    // Looked up through a const reference with constFind, so a question never adds an entry.
    const AccessMap &map = accessMap();
    const auto row = map.constFind(part);
    if (row == map.constEnd())
        return false;
    const auto entry = row->constFind(role);
    if (entry == row->constEnd())
        return false;
    // Holding some of the bits is not enough: an entry of 31 asked for FULL gives 31, which is not
    // FULL, and is refused.
    const qint64 bits = ActBits(act);
    return (entry.value() & bits) == bits;
}

} // namespace kv
