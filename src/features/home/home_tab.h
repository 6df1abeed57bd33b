#pragma once

// The first pane of the home page: the greeting header, the home menu, the report shortcuts
// and the statistics, in a wide dashboard or a narrow scrolling page.

#include "features/feature_page.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QPushButton;
class QToolButton;

namespace kv {

// The role name of the header's name line: the role's name, or "Customer" for a role
// without one (NON).
QString headerRoleName(AppRoles role);

// The company name, the user's avatar and name with role, the "Menu" and connection chips.
class HomeHeader : public QFrame
{
    Q_OBJECT

public:
    // `loadPicture`: the avatar asks the server for the user's profile picture; without it
    // the avatar keeps its placeholder (runs that reach no server).
    HomeHeader(const Profile &user, bool wide, bool loadPicture, QWidget *parent = nullptr);

    QString nameLine() const;
    // The user's own customer record, once the sign-in's preload or a refresh has read it.
    void setCustomer(const Customer &customer);
    QToolButton *menuChip() const { return m_menu; }
    QLabel *connectionChip() const { return m_connection; }

Q_SIGNALS:
    // The "Menu" chip of the narrow form.
    void drawerRequested();
    void avatarTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_wide;
    QToolButton *m_menu;
    QLabel *m_connection;
    QLabel *m_name;
    QLabel *m_balance;
};

// A pane of the home page: untitled, busy while its refresh reads the user's record.
class HomeDashboardTab : public FeaturePage
{
    Q_OBJECT

public:
    explicit HomeDashboardTab(const PageContext &context, QWidget *parent = nullptr);

    bool wideForm() const { return m_wideForm; }
    int segment() const { return m_segment; }
    void setSegment(int position);
    // Reads the user's customer record again from its repository, then rebuilds the tab.
    void refresh() override;
    QWidget *drawer() const { return m_drawer; }
    void openDrawer();
    // The avatar: the "signUpInfo" route with the signed-in user's customer record.
    void openAccount();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    QWidget *buildWide();
    QWidget *buildNarrow();
    QWidget *buildSegmentBar();
    // The pane of the key from the features, else the pending page of the title.
    QWidget *paneOr(const QString &key, const QString &pending, QWidget *holder);
    QWidget *moreMenu(bool wide);
    // The "more" menu under the home header; nullptr when the app gives none.
    QWidget *buildMoreMenu(bool wide, QWidget *holder, std::function<void()> close);

    QWidget *m_drawer = nullptr;
    QStackedWidget *m_segments = nullptr;
    QList<QPushButton *> m_segmentButtons;
    bool m_wideForm = false;
    bool m_built = false;
    int m_segment = 0;
};

} // namespace kv
