#include "api/auth_operations.h"

#include "api/access_rights.h"
#include "api/api_environment.h"
#include "api/repository_rule.h"
#include "api/error_decoding.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "localdb/stores/user_stores.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
const QString profileSelection
    = u"    id\n    username\n    name\n    customerId\n    email\n    activekey\n    role\n"
      u"    groupRef\n    active\n    mustChangePassword\n    description\n    deviceID\n"
      u"    uniqueID\n    branchID\n    taxInfo\n    info\n    Customer {\n      id\n      name\n      code\n      mobile\n"
      u"      email\n    }\n"_s;

const QString signUpVariables
    = u"$email: String = \"\", $mobile: String = \"\", $username: String!, $name: String!,"
      u" $password: String!, $customerId: Int = 0, $customer: CreateCustomerDto,"
      u" $groupRef: Int = 0, $role: AppRoles = CUSTOMER"_s;

const QString signUpArgument
    = u"data: {email: $email, mobile: $mobile, username: $username, name: $name,"
      u" password: $password, customerId: $customerId, customer: $customer,"
      u" groupRef: $groupRef, role: $role}"_s;

QJsonObject passThrough(const QJsonObject &json)
{
    return json;
}
} // namespace

QString loginQueryText()
{
    return u"query login($username: String!, $password: String!, $key: String = \"\","
           u" $deviceID: String = \"\", $uniqueID: String = \"\", $info: JSONObject) {\n"
           u"  login(\n    data: {username: $username, password: $password, key: $key,"
           u" deviceID: $deviceID, uniqueID: $uniqueID, info: $info}\n  ) {\n"
           u"    accessToken\n    refreshToken\n    expires\n    expiresPrettyPrint\n    role\n"
           u"  }\n}\n"_s;
}

QString registerMutationText()
{
    return u"mutation register("_s + signUpVariables + u") {\n  register("_s + signUpArgument
        + u") {\n    accessToken\n    refreshToken\n    expires\n    expiresPrettyPrint\n"
          u"    user {\n"_s
        + profileSelection + u"    }\n  }\n}\n"_s;
}

QString deleteAccountMutationText()
{
    return u"mutation deleteAccount("_s + signUpVariables + u") {\n  deleteAccount("_s
        + signUpArgument + u")\n}\n"_s;
}

QString profileQueryText()
{
    return u"query Profile($username: String, $customerId: Int) {\n"
           u"  Profile(username: $username, customerId: $customerId) {\n"_s
        + profileSelection + u"  }\n}\n"_s;
}

QString profilesQueryText()
{
    return u"query Profiles($page: Int, $take: Int = 10, $orderbyType: OrderDirection = DESC,"
           u" $categoryId: Int = 0, $contain: String = \"\") {\n"
           u"  Profiles(\n    pagination: {page: $page, take: $take}\n"
           u"    orderby: {sortType: $orderbyType}\n"
           u"    filter: {categoryId: $categoryId, contain: $contain}\n  ) {\n"_s
        + profileSelection + u"  }\n}\n"_s;
}

QString profileUpdateMutationText()
{
    return u"mutation ProfileUpdate($username: String!, $name: String!, $password: String!,"
           u" $role: AppRoles = CUSTOMER, $email: String = \"\", $customerId: Int = 0,"
           u" $customer: UpdateCustomerDto, $active: Int) {\n"
           u"  ProfileUpdate(\n    updateProfileData: {username: $username, name: $name,"
           u" password: $password, email: $email, role: $role, customerId: $customerId,"
           u" customer: $customer, active: $active}\n  ) {\n"_s
        + profileSelection + u"  }\n}\n"_s;
}

QString profileRemoveMutationText()
{
    return u"mutation ProfileRemove($username: String!) {\n"
           u"  ProfileRemove(username: $username) {\n    id\n    username\n    name\n"
           u"    customerId\n    email\n    activekey\n    role\n    active\n  }\n}\n"_s;
}

QString accessesQueryText()
{
    return u"query Accesses {\n  Accesses(pagination: {}, orderby: {}, filter: {}) {\n"
           u"    id\n    groupRef\n    typeRef\n    value\n  }\n}\n"_s;
}

QString accessUpdateMutationText()
{
    return u"mutation AccessUpdate($id: Int = 1, $groupRef: Int = 1, $typeRef: Int = 1,"
           u" $value: Int = 12) {\n"
           u"  AccessUpdate(\n    updateAccessData: {id: $id, groupRef: $groupRef,"
           u" typeRef: $typeRef, value: $value}\n  ) {\n"
           u"    id\n    groupRef\n    typeRef\n    value\n  }\n}\n"_s;
}

QString noConnectionText()
{
    return connectionRefusalText().str();
}

bool useLocalPath()
{
    return readRoad(CallState::now()) == Road::Local;
}

bool mirrorsServerAnswers()
{
    return CallState::now().mirrors();
}

namespace {
// Profiles and access rows changed offline would never reach the server.
bool refusedOffline(const WriteRule &rule)
{
    return writeRoad(CallState::now(), rule) != Road::Server;
}
} // namespace

QCoro::Task<ApiResult<Token>> remoteLogin(Credential credential)
{
    QCoro::Task<ApiResult<Token>> task
        = runGraphQLOperation(u"login"_s, loginQueryText(), credentialToJson(credential).toObject(),
                              &tokenFromJson);
    co_return co_await task;
}

bool isWrongCredentials(const ApiResult<Token> &result)
{
    if (!result.exception())
        return false;
    for (const GraphQLError &error : result.exception()->graphqlErrors) {
        const QString code = error.extensions.value(u"code"_s).toString();
        if (code == u"UNAUTHENTICATED"_s || code == u"FORBIDDEN"_s)
            return true;
    }
    return false;
}

QCoro::Task<ApiResult<QJsonObject>> repoRegister(Profile profile)
{
    if (refusedOffline(profileWriteRule))
        co_return connectionRefusal<QJsonObject>();
    QCoro::Task<ApiResult<QJsonObject>> task = runGraphQLMutation(
        u"register"_s, registerMutationText(), profileToJson(profile).toObject(), &passThrough);
    ApiResult<QJsonObject> result = co_await task;
    if (!apiResultHasNoError(result))
        co_return result;
    co_return ApiResultData<QJsonObject>();
}

QCoro::Task<ApiResult<QJsonObject>> repoDeleteAccount(Profile profile)
{
    try {
        const QJsonObject variables = profileToJson(profile).toObject();
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLMutationRequest(deleteAccountMutationText(), variables);
        const GraphQLResponse response = co_await task;
        if (response.exception) {
            detail::logFailedAnswer(u"deleteAccount"_s, variables, *response.exception);
            co_return ApiResultError<QJsonObject>(*response.exception);
        }
        if (!response.data || !response.data->value(u"deleteAccount"_s).isObject())
            co_return ApiResultFailure<QJsonObject>(u"deleteAccount: the answer is not an object"_s);
        co_return ApiResultData<QJsonObject>();
    } catch (...) {
        co_return ApiResultFailure<QJsonObject>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<Profile>> repoGetProfile(qint64 customerId)
{
    if (useLocalPath())
        co_return ProfilesLocalService().get(customerId);
    // A customer without an account is no failure: the answer is null and carries no data.
    ApiResult<Profile> result = ApiResultData<Profile>();
    try {
        const QJsonObject variables {{u"customerId"_s, customerId}};
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLRequest(u"Profile"_s, profileQueryText(), variables);
        const GraphQLResponse response = co_await task;
        if (response.exception) {
            detail::logFailedAnswer(u"Profile"_s, variables, *response.exception);
            co_return ApiResultError<Profile>(*response.exception);
        }
        const QJsonValue payload
            = response.data ? response.data->value(u"Profile"_s) : QJsonValue();
        if (payload.isNull() || payload.isUndefined())
            co_return result;
        QString error;
        const std::optional<Profile> read
            = payload.isObject() ? profileFromJson(payload.toObject(), &error) : std::nullopt;
        if (!read)
            co_return ApiResultFailure<Profile>(
                error.isEmpty() ? u"Profile: the answer could not be read"_s : error);
        result = ApiResultData<Profile>(*read);
    } catch (...) {
        co_return ApiResultFailure<Profile>(detail::describeCurrentException());
    }
    if (result.data() && mirrorsServerAnswers() && customerId == currentUser().id)
        ProfilesLocalService().update(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<Profile>> getProfileByUserName(QString userName)
{
    if (useLocalPath())
        co_return ProfilesLocalService().findLocalProfile(userName);
    QCoro::Task<ApiResult<Profile>> task
        = runGraphQLOperation(u"Profile"_s, profileQueryText(), QJsonObject(), &profileFromJson);
    ApiResult<Profile> result = co_await task;
    if (apiResultHasNoError(result) && result.data())
        ProfilesLocalService().putLocalProfiles({*result.data()});
    co_return result;
}

QCoro::Task<ApiResult<QList<Profile>>> repoListProfiles(ListQueryArgs args)
{
    if (useLocalPath())
        co_return ApiResultData<QList<Profile>>(QList<Profile>());
    QCoro::Task<ApiResult<QList<Profile>>> task
        = runGraphQLListOperation(u"Profiles"_s, profilesQueryText(),
                                  listQueryArgsVariables(args), &profileFromJson);
    co_return co_await task;
}

QCoro::Task<ApiResult<Profile>> repoRemoveProfile(Profile profile)
{
    if (refusedOffline(profileWriteRule))
        co_return connectionRefusal<Profile>();
    QCoro::Task<ApiResult<Profile>> task = runGraphQLMutation(
        u"ProfileRemove"_s, profileRemoveMutationText(),
        QJsonObject {{u"username"_s, profile.username}}, &profileFromJson);
    co_return co_await task;
}

QCoro::Task<ApiResult<Profile>> repoUpdateProfile(Profile profile)
{
    if (refusedOffline(profileWriteRule))
        co_return connectionRefusal<Profile>();
    QCoro::Task<ApiResult<Profile>> task
        = runGraphQLMutation(u"ProfileUpdate"_s, profileUpdateMutationText(),
                             profileToJson(profile).toObject(), &profileFromJson);
    ApiResult<Profile> result = co_await task;
    if (apiResultHasNoError(result) && result.data() && mirrorsServerAnswers()
        && result.data()->id == currentUser().id)
        ProfilesLocalService().update(*result.data(), false);
    co_return result;
}

QCoro::Task<ApiResult<QList<Access>>> repoListAccesses(ListQueryArgs args)
{
    if (useLocalPath()) {
        ApiResult<QList<Access>> local = AccessesLocalService().gets(args);
        if (apiResultHasNoError(local) && !local.data())
            co_return ApiResultFailure<QList<Access>>(u"no stored access rows"_s);
        co_return local;
    }
    QCoro::Task<ApiResult<QList<Access>>> task = runGraphQLListOperation(
        u"Accesses"_s, accessesQueryText(), QJsonObject(), &accessFromJson);
    ApiResult<QList<Access>> result = co_await task;
    if (apiResultHasNoError(result) && result.data() && !result.data()->isEmpty())
        AccessesLocalService().save(*result.data());
    co_return result;
}

QCoro::Task<ApiResult<QString>> loadAccessRights()
{
    ListQueryArgs args(allRecordsTake);
    args.page = 1;
    QCoro::Task<ApiResult<QList<Access>>> task = repoListAccesses(args);
    const ApiResult<QList<Access>> rows = co_await task;
    if (!apiResultHasNoError(rows)) {
        denyAllAccess();
        if (rows.exception())
            co_return ApiResultError<QString>(*rows.exception());
        co_return ApiResultFailure<QString>(rows.errorText().value_or(QString()));
    }
    applyAccessRows(rows.data().value_or(QList<Access>()));
    co_return emptySuccessResult();
}

QCoro::Task<ApiResult<Access>> repoUpdateAccess(Access row)
{
    if (refusedOffline(accessWriteRule))
        co_return connectionRefusal<Access>();
    QCoro::Task<ApiResult<Access>> task
        = runGraphQLOperation(u"AccessUpdate"_s, accessUpdateMutationText(),
                              accessToJson(row).toObject(), &accessFromJson);
    ApiResult<Access> result = co_await task;
    if (apiResultHasNoError(result) && result.data() && mirrorsServerAnswers())
        AccessesLocalService().update(*result.data(), false);
    co_return result;
}

} // namespace kv
