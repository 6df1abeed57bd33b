/*
 * Fits the generic picker to profiles: default repository calls, the text of an entry, and a
 * dialog that keeps the choice. A pick reaches the choice handler, which copies the row's profile
 * and emits picked(). pickProfile opens that dialog, waits for it to end and answers the copy it
 * caught.
 */
#include "widgets/profile_list.h"

#include "api/auth_operations.h"
#include "core/texts.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

ProfileListCalls withRepository(ProfileListCalls calls)
{
    if (!calls.list)
        calls.list = &repoListProfiles;
    // A profile made here goes to the server or is refused: there is no offline push of
    // profiles that would send it later.
    if (!calls.create)
        calls.create = &repoUpdateProfile;
    if (!calls.update)
        calls.update = &repoUpdateProfile;
    // Without a connection the removal is refused, so the list keeps what still exists.
    if (!calls.remove)
        calls.remove = &repoRemoveProfile;
    return calls;
}

SelectorListOptions profilePickerOptions()
{
    SelectorListOptions options;
    options.showAll = false;
    options.title = Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s};
    return options;
}

} // namespace

ProfileListNotifier::ProfileListNotifier(ProfileListCalls calls, QObject *parent)
    : PickerNotifierBase(withRepository(std::move(calls)))
{
    setParent(parent);
}

PickerEntry ProfileListNotifier::entryOf(const Profile &profile) const
{
    PickerEntry e;
    e.id = profile.id;
    // A profile without a name shows its username in both places, so the row has a title.
    e.name = profile.name.isEmpty() ? profile.username : profile.name;
    e.description = profile.username;
    return e;
}

ProfilePicker::ProfilePicker(ProfileListCalls calls, QWidget *parent)
    : ProfilePicker(Own {new ProfileListNotifier(std::move(calls))}, parent, true)
{
}

// The public constructor delegates here so that one new notifier can reach both the base class and
// m_notifier, which is initialised only after the base.
ProfilePicker::ProfilePicker(Own own, QWidget *parent, bool)
    : SelectorPickerDialog(own.notifier, profilePickerOptions(), parent)
    , m_notifier(own.notifier)
{
    setObjectName(u"profilePicker"_s);
    m_notifier->setParent(this);
    resize(420, 520);
    setChoiceHandler([this](int row) {
        if (row < 0 || row >= m_notifier->state().items.size())
            return;
        m_chosen = m_notifier->state().items.at(row);
        Q_EMIT picked(*m_chosen);
    });
}

QCoro::Task<std::optional<Profile>> pickProfile(QWidget *context, ProfileListCalls calls)
{
    QPointer<ProfilePicker> picker
        = new ProfilePicker(std::move(calls), context ? context->window() : nullptr);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the lambda because the dialog deletes itself on closing: the choice is read
    // after that and must not live in the picker.
    auto chosen = std::make_shared<std::optional<Profile>>();
    QObject::connect(picker.data(), &ProfilePicker::picked,
                     [chosen](const Profile &p) { *chosen = p; });
    co_await runSelectorDialog(QPointer<SelectorPickerDialog>(picker.data()));
    co_return *chosen;
}

} // namespace kv
