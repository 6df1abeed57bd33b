#pragma once

// The paged list of user profiles and the picker over it, for the screens that filter by the
// user who made a document.

#include "core/list_query_args.h"
#include "models/api_result.h"
#include "models/user.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDialog>

class QLineEdit;
class QListView;

namespace kv {

// The calls of the list; each empty one is the repository's.
struct ProfileListCalls
{
    std::function<QCoro::Task<ApiResult<QList<Profile>>>(ListQueryArgs)> list;
    std::function<QCoro::Task<ApiResult<Profile>>(Profile)> create;
    std::function<QCoro::Task<ApiResult<Profile>>(Profile)> update;
    std::function<QCoro::Task<ApiResult<Profile>>(Profile)> remove;
};

struct ProfilePageState
{
    QList<Profile> items;
    std::optional<int> nextPageKey = 1; // none after the last page
    QString error;
    QList<int> requestedKeys;
};

class ProfileListNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ProfileListNotifier(ProfileListCalls calls = {}, QObject *parent = nullptr);

    const ProfilePageState &state() const { return m_state; }
    const QList<Profile> &loadedItems() const { return m_loaded; }
    // The search text, page and page size of the next request; refreshFromServer asks the
    // server whatever has been loaded.
    ListQueryArgs &filter() { return m_filter; }

    // Page keys count from 1. A first page with a search text is answered from what has been
    // loaded when that finds something, or when the text is shorter than 3 characters; a page
    // already requested shows what has been loaded, filtered.
    QCoro::Task<void> fetchProfilePage(int pageKey, int pageSize);
    // Each changes the shown items only when the repository's answer has no error.
    QCoro::Task<ApiResult<Profile>> addProfile(Profile profile);
    QCoro::Task<ApiResult<Profile>> saveProfileInList(Profile profile);
    QCoro::Task<ApiResult<Profile>> removeProfile(Profile profile);

Q_SIGNALS:
    void changed();

private:
    void publish(ProfilePageState state);
    QList<Profile> filtered(const QList<Profile> &profiles) const;

    ProfileListCalls m_calls;
    ProfilePageState m_state;
    QList<Profile> m_loaded;
    ListQueryArgs m_filter {50};
};

// The shown profiles as a list: name and user name.
class ProfileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ProfileListModel(ProfileListNotifier *notifier, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ProfileListNotifier *m_notifier;
    QList<Profile> m_items;
};

// A search field over the list; Enter or a double click picks, Escape closes without a pick.
// Scrolling to the end asks for the next page.
class ProfilePicker : public QDialog
{
    Q_OBJECT

public:
    explicit ProfilePicker(ProfileListCalls calls = {}, QWidget *parent = nullptr);

    ProfileListNotifier *notifier() const { return m_notifier; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    std::optional<Profile> chosen() const { return m_chosen; }

Q_SIGNALS:
    void picked(const Profile &profile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickCurrent();
    void fetchMoreIfAtEnd();

    ProfileListNotifier *m_notifier;
    QLineEdit *m_search;
    QListView *m_list;
    std::optional<Profile> m_chosen;
};

// Opens the picker over the calling screen and answers the chosen profile, or nothing when
// it was closed without a choice.
QCoro::Task<std::optional<Profile>> pickProfile(QWidget *context, ProfileListCalls calls = {});

} // namespace kv
