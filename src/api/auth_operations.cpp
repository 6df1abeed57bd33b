/*
 * Builds the GraphQL texts for sign-in, registration, profiles and access rights, and sends them.
 * Most calls hand ruleRead or ruleWrite a local path, a server path and sometimes a step that
 * stores the server's answer; sign-in and account deletion go straight to the server. The user's
 * own profile and the access rows are also written to the local stores, which the local read paths
 * use. loadAccessRights ends the chain for the rights: it reads the rows and puts them in force,
 * or denies access when the read fails.
 */
#include "api/auth_operations.h"

#include "api/access_rights.h"
#include "api/api_environment.h"
#include "api/error_decoding.h"
#include "api/graphql_runner.h"
#include "api/list_variables.h"
#include "api/repository_rule.h"
#include "localdb/stores/user_stores.h"
#include "models/connection_state.h"
#include "platform/log/logger.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Shared by register, Profile, Profiles and ProfileUpdate, so a field added here is asked for in
// all four answers. ProfileRemove spells out a shorter list of its own.
const QString profileSelection
    = u"    id\n    username\n    name\n    customerId\n    email\n    activekey\n    role\n"
      u"    groupRef\n    active\n    mustChangePassword\n    description\n    deviceID\n"
      u"    uniqueID\n    branchID\n    taxInfo\n    info\n    Customer {\n      id\n      name\n  "
      u"    code\n      mobile\n"
      u"      email\n    }\n"_s;

// Declares the variables that signUpArgument uses; the two must change together, because GraphQL
// refuses an operation that uses an undeclared variable or declares an unused one.
const QString signUpVariables
    = u"$email: String = \"\", $mobile: String = \"\", $username: String!, $name: String!,"
      u" $password: String!, $customerId: Int = 0, $customer: CreateCustomerDto,"
      u" $groupRef: Int = 0, $role: AppRoles = CUSTOMER"_s;

const QString signUpArgument
    = u"data: {email: $email, mobile: $mobile, username: $username, name: $name,"
      u" password: $password, customerId: $customerId, customer: $customer,"
      u" groupRef: $groupRef, role: $role}"_s;

// The reader for an answer whose content is not needed: it accepts the object as it is, and
// registerOnServer then drops it.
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
    // There is no field selection after the call, which GraphQL allows only for a scalar answer.
    // repoDeleteAccount therefore checks the shape of the answer itself.
    return u"mutation deleteAccount("_s + signUpVariables + u") {\n  deleteAccount("_s
        + signUpArgument + u")\n}\n"_s;
}

QString profileQueryText()
{
    // Both variables may be left out: profileFromServer sends only the customer id,
    // ownProfileFromServer sends neither.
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
    // The query declares no variables and passes empty arguments, so paging or filters given to
    // repoListAccesses never reach the server.
    return u"query Accesses {\n  Accesses(pagination: {}, orderby: {}, filter: {}) {\n"
           u"    id\n    groupRef\n    typeRef\n    value\n  }\n}\n"_s;
}

QString accessUpdateMutationText()
{
    // A variable left out of the request takes its default, so a request without an id would name
    // row 1. The row sent by repoUpdateAccess has to carry all four values.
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

namespace {
// The local path of a change no synchronisation sends: profileWriteRule and accessWriteRule
// refuse such changes before they get here.
template<typename T> LocalCall<T> refusedLocally()
{
    // Returns a callable, not a result, so the refusal is built only if the local path is really
    // run.
    return [] { return connectionRefusal<T>(); };
}

QCoro::Task<ApiResult<QJsonObject>> registerOnServer(Profile profile)
{
    QCoro::Task<ApiResult<QJsonObject>> task = runGraphQLMutation(
        u"register"_s, registerMutationText(), profileToJson(profile).toObject(), &passThrough);
    ApiResult<QJsonObject> result = co_await task;
    if (!apiResultHasNoError(result))
        co_return result;
    // Success carries no data: the tokens and the user in the answer are not passed on. Callers
    // must test for errors, not for data.
    co_return ApiResultData<QJsonObject>();
}

QCoro::Task<ApiResult<Profile>> profileFromServer(qint64 customerId)
{
    // A customer without an account is no failure: the answer is null and carries no data.
    try {
        const QJsonObject variables {{u"customerId"_s, customerId}};
        QCoro::Task<GraphQLResponse> task
            = sendGraphQLRequest(u"Profile"_s, profileQueryText(), variables);
        const GraphQLResponse response = co_await task;
        if (response.exception) {
            detail::logFailedAnswer(u"Profile"_s, variables, *response.exception);
            co_return ApiResultError<Profile>(*response.exception);
        }
        // A missing data object, a missing field and an explicit null all end up here as null or
        // undefined, and count as a customer without an account. That distinction is why the
        // request is sent and read by hand here.
        const QJsonValue payload
            = response.data ? response.data->value(u"Profile"_s) : QJsonValue();
        if (payload.isNull() || payload.isUndefined())
            co_return ApiResultData<Profile>();
        QString error;
        // Anything else must be a readable object. For example, an array skips profileFromJson,
        // leaves the error text empty and so gets the fixed message below, while an object that
        // cannot be read reports the reader's own text.
        const std::optional<Profile> read
            = payload.isObject() ? profileFromJson(payload.toObject(), &error) : std::nullopt;
        if (!read)
            co_return ApiResultFailure<Profile>(
                error.isEmpty() ? u"Profile: the answer could not be read"_s : error);
        co_return ApiResultData<Profile>(*read);
    } catch (...) {
        // Callers await an ApiResult, so an exception from sending or reading is turned into a
        // failure instead of passing through the co_await.
        co_return ApiResultFailure<Profile>(detail::describeCurrentException());
    }
}

// The signed-in user's profile is kept on this device in every work mode: an offline
// sign-in reads it.
QCoro::Task<ApiResult<Profile>> ownProfileFromServer()
{
    // The empty variables name no user, so this asks for the profile of whoever the request is
    // signed in as.
    QCoro::Task<ApiResult<Profile>> task
        = runGraphQLOperation(u"Profile"_s, profileQueryText(), QJsonObject(), &profileFromJson);
    ApiResult<Profile> result = co_await task;
    // An error or an answer without data leaves the stored profile as it was, so a failed call
    // does not cost the offline sign-in its copy.
    if (apiResultHasNoError(result) && result.data())
        ProfilesLocalService().putLocalProfiles({*result.data()});
    co_return result;
}

// The rights are kept on this device in every work mode, unless the server has none.
QCoro::Task<ApiResult<QList<Access>>> accessesFromServer()
{
    QCoro::Task<ApiResult<QList<Access>>> task = runGraphQLListOperation(
        u"Accesses"_s, accessesQueryText(), QJsonObject(), &accessFromJson);
    ApiResult<QList<Access>> result = co_await task;
    // An empty list is still returned to the caller, so loadAccessRights applies no rows while the
    // rows stored earlier stay in place.
    if (apiResultHasNoError(result) && result.data() && !result.data()->isEmpty())
        AccessesLocalService().save(*result.data());
    co_return result;
}
} // namespace

// Takes no repository rule, so the server is asked whatever the work mode is. The tokens are only
// returned; nothing is stored here.
QCoro::Task<ApiResult<Token>> remoteLogin(Credential credential)
{
    QCoro::Task<ApiResult<Token>> task = runGraphQLOperation(
        u"login"_s, loginQueryText(), credentialToJson(credential).toObject(), &tokenFromJson);
    co_return co_await task;
}

bool isWrongCredentials(const ApiResult<Token> &result)
{
    // A failure that has only a text says nothing about the credentials and must not be taken for
    // a refusal.
    if (!result.exception())
        return false;
    // One matching error is enough: with the codes INTERNAL_SERVER_ERROR and FORBIDDEN the result
    // is true. An error without a code reads as an empty text and does not match.
    for (const GraphQLError &error : result.exception()->graphqlErrors) {
        const QString code = error.extensions.value(u"code"_s).toString();
        if (code == u"UNAUTHENTICATED"_s || code == u"FORBIDDEN"_s)
            return true;
    }
    return false;
}

QCoro::Task<ApiResult<QJsonObject>> repoRegister(Profile profile)
{
    // The task is handed on without being awaited here, so the lambda can run after this function
    // has returned. It must own a copy of the profile; capturing by reference would leave it
    // dangling. The same holds for the other rule calls below.
    return ruleWrite<QJsonObject>(profileWriteRule, WriteKind::Create, 0,
                                  refusedLocally<QJsonObject>(),
                                  [=] { return registerOnServer(profile); });
}

// Sends the request outside the repository rule, so neither the work mode nor profileWriteRule is
// consulted here.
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
        // An answer without a server error is not enough: null, true or a text in place of an
        // object is reported as a failure. The object's content is not read, and success carries
        // no data.
        if (!response.data || !response.data->value(u"deleteAccount"_s).isObject())
            co_return ApiResultFailure<QJsonObject>(
                u"deleteAccount: the answer is not an object"_s);
        co_return ApiResultData<QJsonObject>();
    } catch (...) {
        co_return ApiResultFailure<QJsonObject>(detail::describeCurrentException());
    }
}

QCoro::Task<ApiResult<Profile>> repoGetProfile(qint64 customerId)
{
    return ruleRead<Profile>(
        {}, [=] { return ProfilesLocalService().get(customerId); },
        [=] { return profileFromServer(customerId); },
        [=](const Profile &profile) {
            if (customerId == currentUser().id)
                ProfilesLocalService().update(profile);
        });
}

QCoro::Task<ApiResult<Profile>> getProfileByUserName(QString userName)
{
    // The name matters only for the local lookup. The server path returns the signed-in user's own
    // profile whatever name was given, and ownProfileFromServer stores it itself, so no storing
    // step is passed.
    return ruleRead<Profile>(
        {}, [=] { return ProfilesLocalService().findLocalProfile(userName); },
        [] { return ownProfileFromServer(); });
}

QCoro::Task<ApiResult<QList<Profile>>> repoListProfiles(ListQueryArgs args)
{
    // No profile list is kept on this device.
    return ruleRead<QList<Profile>>(
        {}, [] { return ApiResultData<QList<Profile>>(QList<Profile>()); },
        [=] {
            return runGraphQLListOperation(u"Profiles"_s, profilesQueryText(),
                                           listQueryArgsVariables(args), &profileFromJson);
        });
}

QCoro::Task<ApiResult<Profile>> repoRemoveProfile(Profile profile)
{
    // The server finds the account by user name; the id in the profile is not sent.
    return ruleWrite<Profile>(
        profileWriteRule, WriteKind::Remove, 0, refusedLocally<Profile>(), [=] {
            return runGraphQLMutation(u"ProfileRemove"_s, profileRemoveMutationText(),
                                      QJsonObject {{u"username"_s, profile.username}},
                                      &profileFromJson);
        });
}

QCoro::Task<ApiResult<Profile>> repoUpdateProfile(Profile profile)
{
    return ruleWrite<Profile>(
        profileWriteRule, WriteKind::Update, 0, refusedLocally<Profile>(),
        [=] {
            return runGraphQLMutation(u"ProfileUpdate"_s, profileUpdateMutationText(),
                                      profileToJson(profile).toObject(), &profileFromJson);
        },
        [](const Profile &answer) {
            // Decided by the id in the server's answer. Changing another user's account leaves the
            // local store untouched.
            if (answer.id == currentUser().id)
                ProfilesLocalService().update(answer, false);
        });
}

QCoro::Task<ApiResult<QList<Access>>> repoListAccesses(ListQueryArgs args)
{
    return ruleRead<QList<Access>>(
        {},
        [=] {
            ApiResult<QList<Access>> local = AccessesLocalService().gets(args);
            // A store that succeeds without a list becomes a failure. Otherwise loadAccessRights
            // would read the missing list as an empty one and replace the rights in force with no
            // rows.
            if (apiResultHasNoError(local) && !local.data())
                return ApiResultFailure<QList<Access>>(u"no stored access rows"_s);
            return local;
        },
        [] { return accessesFromServer(); });
}

// Reads the rows and puts them in force. A failed read is returned as an error even when the
// present rights are kept, so the caller can still report it.
QCoro::Task<ApiResult<QString>> loadAccessRights(bool keepInForce)
{
    // Page 1 with the take for all records is meant for the local store, which does receive the
    // arguments; a shorter page would put only part of the rights in force.
    ListQueryArgs args(allRecordsTake);
    args.page = 1;
    QCoro::Task<ApiResult<QList<Access>>> task = repoListAccesses(args);
    const ApiResult<QList<Access>> rows = co_await task;
    if (!apiResultHasNoError(rows)) {
        // Rights survive a failed read only if the caller asked for that and they were loaded
        // before. With keepInForce true but nothing loaded yet, or with keepInForce false,
        // everything is denied.
        if (!keepInForce || accessRightsState() != AccessRightsState::Loaded)
            denyAllAccess();
        // The server's errors are passed on whole, since a plain text would lose their codes; the
        // text is used only when there are none.
        if (rows.exception())
            co_return ApiResultError<QString>(*rows.exception());
        co_return ApiResultFailure<QString>(rows.errorText().value_or(QString()));
    }
    applyAccessRows(rows.data().value_or(QList<Access>()));
    co_return emptySuccessResult();
}

QCoro::Task<ApiResult<Access>> repoUpdateAccess(Access row)
{
    // The row the server answers with is stored, not the one sent, so the local copy holds what
    // the server accepted.
    return ruleWrite<Access>(
        accessWriteRule, WriteKind::Update, 0, refusedLocally<Access>(),
        [=] {
            return runGraphQLOperation(u"AccessUpdate"_s, accessUpdateMutationText(),
                                       accessToJson(row).toObject(), &accessFromJson);
        },
        [](const Access &answer) { AccessesLocalService().update(answer, false); });
}

} // namespace kv
