#pragma once

// The server operations of the user side: the sign-in query, registration and account
// removal, user profiles and the access rows of the roles, with the repository calls that
// choose between the server and the local stores.

#include "core/list_query_args.h"
#include "models/api_result.h"
#include "models/user.h"

#include <QCoroTask>

namespace kv {

QString loginQueryText();
QString registerMutationText();
QString deleteAccountMutationText();
QString profileQueryText();
QString profilesQueryText();
QString profileUpdateMutationText();
QString profileRemoveMutationText();
QString accessesQueryText();
QString accessUpdateMutationText();

// The `login` query with the credential's sign-in variables; the answer's token.
QCoro::Task<ApiResult<Token>> remoteLogin(Credential credential);
// True when the server refused a sign-in because the user name or password is wrong, as
// opposed to a failure that may pass (no connection, a server error).
bool isWrongCredentials(const ApiResult<Token> &result);

// The refusal of a change that only the server may make.
QString noConnectionText();

// A success without data; an error or failure as it came. Refused without a connection,
// since nothing would send a registration made offline.
QCoro::Task<ApiResult<QJsonObject>> repoRegister(Profile profile);
// Always asks the server; a success only when the answer holds an object.
QCoro::Task<ApiResult<QJsonObject>> repoDeleteAccount(Profile profile);

// By customer id; a success without data when the customer has no account. Written to the
// local store only for the signed-in user's own profile.
QCoro::Task<ApiResult<Profile>> repoGetProfile(qint64 customerId);
// The signed-in user's own profile (no variables): offline the stored profile of the user
// name; online the server's, stored locally in every work mode.
QCoro::Task<ApiResult<Profile>> getProfileByUserName(QString userName);
// Online only; an empty list otherwise (there is no offline list of users).
QCoro::Task<ApiResult<QList<Profile>>> repoListProfiles(ListQueryArgs args);
// Online only; refused without a connection, as a removal made offline would never reach
// the server.
QCoro::Task<ApiResult<Profile>> repoRemoveProfile(Profile profile);
// Online only, for the same reason; the answer is mirrored for the signed-in user.
QCoro::Task<ApiResult<Profile>> repoUpdateProfile(Profile profile);

// Offline the stored rows; online the server's, a non-empty list also stored locally.
QCoro::Task<ApiResult<QList<Access>>> repoListAccesses(ListQueryArgs args);
// Every row into the rights table, over the defaults. A failed load refuses every right the
// table would have decided and ends in that failure; a read again within a session
// (`keepInForce`) that fails keeps the table in force, so that a cashier whose line drops as
// the session is read anew can still save.
QCoro::Task<ApiResult<QString>> loadAccessRights(bool keepInForce = false);
// Online only: rights are never raised without the server. The answer is mirrored.
QCoro::Task<ApiResult<Access>> repoUpdateAccess(Access row);

} // namespace kv
