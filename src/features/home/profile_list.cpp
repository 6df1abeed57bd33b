/*
 * Loads profiles page by page, filters them by text and lets the user pick one in a dialog. Rows
 * go from the given calls into m_loaded, then through filtered() into the items of the state.
 * publish() announces each new state, upon which the model resets itself and the dialog may ask
 * for the next page. The coroutines check a guarded pointer after each wait, because the notifier
 * belongs to the dialog and can go with it. pickProfile() wraps the whole exchange in one
 * awaitable call.
 */
#include "features/home/profile_list.h"

#include "api/auth_operations.h"
#include "api/error_decoding.h"
#include "core/language_profile.h"
#include "core/texts.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QCoroTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

ProfileListNotifier::ProfileListNotifier(ProfileListCalls calls, QObject *parent)
    : QObject(parent)
    , m_calls(std::move(calls))
{
    // Calls that the caller left empty are filled in one by one, so a caller may replace just some
    // of them.
    if (!m_calls.list)
        m_calls.list = &repoListProfiles;
    // A profile made here goes to the server or is refused: there is no offline push of
    // profiles that would send it later.
    if (!m_calls.create)
        m_calls.create = &repoUpdateProfile;
    if (!m_calls.update)
        m_calls.update = &repoUpdateProfile;
    if (!m_calls.remove)
        m_calls.remove = &repoRemoveProfile;
}

// Matches the name only, not the username, and ignores case. An empty text lets everything
// through.
QList<Profile> ProfileListNotifier::filtered(const QList<Profile> &profiles) const
{
    const QString text = m_filter.contain;
    if (text.isEmpty())
        return profiles;
    QList<Profile> out;
    for (const Profile &p : profiles) {
        if (p.name.contains(text, Qt::CaseInsensitive))
            out.append(p);
    }
    return out;
}

void ProfileListNotifier::publish(ProfilePageState state)
{
    // Stored before the signal, since the listeners read the new state back through state().
    m_state = std::move(state);
    Q_EMIT changed();
}

QCoro::Task<void> ProfileListNotifier::fetchProfilePage(int pageKey, int pageSize)
{
    QPointer<ProfileListNotifier> self(this);
    if (!m_filter.refreshFromServer && !m_filter.contain.isEmpty() && pageKey == 1) {
        // Typing is answered from the rows in memory if some match, or if the text is still under
        // three characters. With no match, "ab" publishes an empty list while "abc" goes on to ask
        // the server.
        const QList<Profile> quick = filtered(m_loaded);
        if (!quick.isEmpty() || m_filter.contain.size() < 3) {
            // Answered from memory, still after the current event, as a fetch would be.
            QCoro::Task<> tick = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await tick;
            if (!self)
                co_return;
            ProfilePageState s = self->m_state;
            s.items = quick;
            self->publish(s);
            co_return;
        }
    }
    if (pageKey == 1) {
        m_loaded.clear();
    } else if (m_state.requestedKeys.contains(pageKey)) {
        // This page was already received, so the rows in memory are published again without a
        // second request.
        QCoro::Task<> tick = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await tick;
        if (!self)
            co_return;
        ProfilePageState s = self->m_state;
        s.items = self->filtered(self->m_loaded);
        self->publish(s);
        co_return;
    }
    m_filter.page = pageKey;
    m_filter.take = pageSize;
    m_filter.refreshFromServer = false;
    QCoro::Task<ApiResult<QList<Profile>>> asked = m_calls.list(m_filter);
    const ApiResult<QList<Profile>> answer = co_await asked;
    if (!self)
        co_return;
    // Copied after the wait, so that changes published in the meantime are kept.
    ProfilePageState s = self->m_state;
    if (!apiResultHasNoError(answer)) {
        // A failure leaves the rows and the next page key alone. The error text also stops
        // fetchMoreIfAtEnd(), which runs on this very publish and would otherwise ask again at
        // once, over and over.
        s.error = errorMessageOf(answer);
        self->publish(s);
        co_return;
    }
    const QList<Profile> received = answer.data().value_or(QList<Profile>());
    s.error.clear();
    // A page that is not full is the last one. With a size of 50, 49 rows end the list and 50 lead
    // to the next page, so a list of exactly 50 costs one more request that comes back empty.
    s.nextPageKey = received.size() < pageSize ? std::nullopt : std::optional(pageKey + 1);
    self->m_loaded.append(received);
    // Page 1 replaces what is shown, and a later page is added behind it.
    s.items = self->filtered(pageKey == 1 ? received : s.items + received);
    if (!s.nextPageKey || pageKey == 1) {
        s.requestedKeys = {pageKey};
    } else if (!s.requestedKeys.contains(pageKey)) {
        s.requestedKeys.append(pageKey);
    }
    self->publish(s);
}

QCoro::Task<ApiResult<Profile>> ProfileListNotifier::addProfile(Profile profile)
{
    QPointer<ProfileListNotifier> self(this);
    QCoro::Task<ApiResult<Profile>> call = m_calls.create(profile);
    ApiResult<Profile> answer = co_await call;
    // The list changes only once the server has accepted the profile and sent it back. The caller
    // gets the answer in any case, even if the notifier is gone.
    if (self && apiResultHasNoError(answer) && answer.data()) {
        ProfilePageState s = self->m_state;
        s.items.append(*answer.data());
        self->publish(s);
    }
    co_return answer;
}

QCoro::Task<ApiResult<Profile>> ProfileListNotifier::saveProfileInList(Profile profile)
{
    QPointer<ProfileListNotifier> self(this);
    QCoro::Task<ApiResult<Profile>> call = m_calls.update(profile);
    ApiResult<Profile> answer = co_await call;
    if (self && apiResultHasNoError(answer) && answer.data()) {
        ProfilePageState s = self->m_state;
        // The row takes the server's version, found by id, and not the profile that was sent.
        for (Profile &p : s.items) {
            if (p.id == answer.data()->id)
                p = *answer.data();
        }
        self->publish(s);
    }
    co_return answer;
}

QCoro::Task<ApiResult<Profile>> ProfileListNotifier::removeProfile(Profile profile)
{
    QPointer<ProfileListNotifier> self(this);
    // Without a connection the removal is refused, so the list keeps what still exists.
    QCoro::Task<ApiResult<Profile>> call = m_calls.remove(profile);
    ApiResult<Profile> answer = co_await call;
    if (self && apiResultHasNoError(answer)) {
        ProfilePageState s = self->m_state;
        s.items.removeIf([&](const Profile &p) { return p.id == profile.id; });
        // Taken out of the loaded rows too, or the next search answered from memory would bring
        // the profile back.
        self->m_loaded.removeIf([&](const Profile &p) { return p.id == profile.id; });
        self->publish(s);
    }
    co_return answer;
}

// The model keeps its own copy of the rows and swaps it between the two reset calls, so a view
// does not meet a row count that it was not told about.
ProfileListModel::ProfileListModel(ProfileListNotifier *notifier, QObject *parent)
    : QAbstractListModel(parent)
    , m_notifier(notifier)
    , m_items(notifier->state().items)
{
    connect(notifier, &ProfileListNotifier::changed, this, [this] {
        beginResetModel();
        m_items = m_notifier->state().items;
        endResetModel();
    });
}

int ProfileListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ProfileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Profile &p = m_items.at(index.row());
    if (role == Qt::DisplayRole)
        return p.name.isEmpty() ? p.username : p.name + u"  ("_s + p.username + u')';
    // pickCurrent() finds the profile again by this id.
    if (role == Qt::UserRole)
        return p.id;
    return {};
}

ProfilePicker::ProfilePicker(ProfileListCalls calls, QWidget *parent)
    : QDialog(parent)
    , m_notifier(new ProfileListNotifier(std::move(calls), this))
    , m_search(new QLineEdit)
    , m_list(new QListView)
{
    setObjectName(u"profilePicker"_s);
    setLayoutDirection(currentProfile().textDirection);
    setWindowTitle(Tr {u"بهكارهێنهر"_s, u"کاربر"_s, u"Profile"_s});
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);
    m_search->setObjectName(u"search"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(Tr {u"گەڕان"_s, u"جستجو"_s, u"Search"_s});
    layout->addWidget(m_search);
    m_list->setObjectName(u"profiles"_s);
    m_list->setUniformItemSizes(true);
    // The model connects to the notifier here, before the dialog does below. Qt calls slots in the
    // order of connection, so the dialog's handler already sees the new rows.
    m_list->setModel(new ProfileListModel(m_notifier, m_list));
    layout->addWidget(m_list, 1);
    auto *error = new QLabel;
    error->setObjectName(u"error"_s);
    error->setWordWrap(true);
    error->hide();
    layout->addWidget(error);

    connect(m_notifier, &ProfileListNotifier::changed, this, [this, error] {
        error->setText(m_notifier->state().error);
        error->setVisible(!m_notifier->state().error.isEmpty());
        // A reset clears the current row. Choosing the first one lets Enter in the search field
        // pick the top match.
        if (!m_list->currentIndex().isValid() && m_list->model()->rowCount() > 0)
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
        fetchMoreIfAtEnd();
    });
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_notifier->filter().contain = text.trimmed();
        m_notifier->fetchProfilePage(1, 50);
    });
    // Up and Down move in the list while the search field keeps the keyboard.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::returnPressed, this, &ProfilePicker::pickCurrent);
    connect(m_list, &QListView::activated, this, &ProfilePicker::pickCurrent);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ProfilePicker::fetchMoreIfAtEnd);
    // Comes last, when all handlers are connected.
    m_notifier->fetchProfilePage(1, 50);
}

bool ProfilePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
            || key == Qt::Key_PageDown) {
            // The list gets the key itself, and returning true keeps the search field from acting
            // on it as well.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProfilePicker::fetchMoreIfAtEnd()
{
    const ProfilePageState &s = m_notifier->state();
    QScrollBar *bar = m_list->verticalScrollBar();
    // A list that fits without scrolling has a maximum of 0 and asks for nothing more.
    if (s.nextPageKey && *s.nextPageKey > 1 && s.error.isEmpty()
        && !s.requestedKeys.contains(*s.nextPageKey) && bar->value() >= bar->maximum()
        && bar->maximum() > 0)
        m_notifier->fetchProfilePage(*s.nextPageKey, 50);
}

void ProfilePicker::pickCurrent()
{
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid())
        return;
    const qint64 id = index.data(Qt::UserRole).toLongLong();
    for (const Profile &p : m_notifier->state().items) {
        if (p.id == id) {
            // Stored before accept(), because pickProfile() reads it as soon as the dialog has
            // finished.
            m_chosen = p;
            Q_EMIT picked(p);
            accept();
            return;
        }
    }
}

QCoro::Task<std::optional<Profile>> pickProfile(QWidget *context, ProfileListCalls calls)
{
    QPointer<ProfilePicker> picker
        = new ProfilePicker(std::move(calls), context ? context->window() : nullptr);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once; the wait happens in the coroutine while the event loop keeps running.
    picker->open();
    auto finished = qCoro(picker.data(), &QDialog::finished);
    co_await finished;
    // The dialog can be destroyed before it finishes, for example along with its parent window,
    // and that counts as no choice.
    if (!picker)
        co_return std::nullopt;
    co_return picker->chosen();
}

} // namespace kv
