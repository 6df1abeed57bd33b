#pragma once

// The paged list of user profiles and the picker over it, for the screens that filter by the
// user who made a document.

#include "api/picker_notifier.h"
#include "models/user.h"
#include "widgets/selector_list_view.h"

namespace kv {

// The calls of the list; each empty one is the repository's.
using ProfileListCalls = PickerCalls<Profile>;
using ProfilePageState = PickerPageState<Profile>;

// No "All" or "NONE" entries; the search looks at the profile's name.
class ProfileListNotifier : public PickerNotifierBase<Profile>
{
public:
    explicit ProfileListNotifier(ProfileListCalls calls = {}, QObject *parent = nullptr);

    // Page keys count from 1. A first page with a search text is answered from what has been
    // loaded when that finds something, or when the text is shorter than 3 characters; a page
    // already requested shows what has been loaded, filtered.
    QCoro::Task<void> fetchProfilePage(int pageKey, int pageSize)
    {
        return fetchPage(pageKey, pageSize);
    }
    // Each changes the shown items only when the repository's answer has no error.
    QCoro::Task<ApiResult<Profile>> addProfile(Profile profile) { return addEntry(profile); }
    QCoro::Task<ApiResult<Profile>> saveProfileInList(Profile profile)
    {
        return updateEntry(profile);
    }
    QCoro::Task<ApiResult<Profile>> removeProfile(Profile profile) { return removeEntry(profile); }

protected:
    PickerEntry entryOf(const Profile &profile) const override;
};

// The picker list over the profiles: a search field, Enter or a click picks, Escape or
// "Cancel" closes without a pick.
class ProfilePicker : public SelectorPickerDialog
{
    Q_OBJECT

public:
    explicit ProfilePicker(ProfileListCalls calls = {}, QWidget *parent = nullptr);

    ProfileListNotifier *notifier() const { return m_notifier; }
    QLineEdit *searchField() const { return view()->searchField(); }
    QListView *list() const { return view()->list(); }
    std::optional<Profile> chosen() const { return m_chosen; }

Q_SIGNALS:
    void picked(const Profile &profile);

private:
    struct Own
    {
        ProfileListNotifier *notifier;
    };
    ProfilePicker(Own own, QWidget *parent, bool);

    ProfileListNotifier *m_notifier;
    std::optional<Profile> m_chosen;
};

// Opens the picker over the calling screen and answers the chosen profile, or nothing when
// it was closed without a choice.
QCoro::Task<std::optional<Profile>> pickProfile(QWidget *context, ProfileListCalls calls = {});

} // namespace kv
