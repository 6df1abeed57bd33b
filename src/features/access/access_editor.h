#pragma once

// The access editor of the "roles" route: the owner grants and withdraws the flags of one role
// on one document part, in three steps (role, part, flags). Each change goes into the rights
// table at once and is stored on the server; a refused store puts the old value back.

#include "features/feature_page.h"
#include "models/api_result.h"
#include "models/user.h"

#include <QCoroTask>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QStackedWidget;

namespace kv {

// The 16 parts of the rights table in display order with their names.
QList<std::pair<TransType, QString>> accessPartNames();

struct AccessFlagRow
{
    Act act;
    QString label;
};
// The flags offered for a part: Profit and price editing for Flags, else View, Add, Delete,
// Edit and All.
QList<AccessFlagRow> accessFlagRows(TransType part);

// Stores one access row; repoUpdateAccess unless a test gives another.
using AccessStore = std::function<QCoro::Task<ApiResult<Access>>(Access)>;

class AccessEditorState : public QObject
{
    Q_OBJECT

public:
    explicit AccessEditorState(AccessStore store = {}, QObject *parent = nullptr);

    int step() const { return m_step; }
    AppRoles role() const { return m_role; }
    TransType part() const { return m_part; }
    // The first step is always open; the second once a role was chosen, the third once a part.
    bool stepEnabled(int step) const { return step <= m_step; }
    // Makes an enabled step current; a disabled one changes nothing.
    void setStep(int step);
    void back();
    void chooseRole(AppRoles role);
    void choosePart(TransType part);

    // The role's name, "  >>  " and the part's name.
    QString header() const;
    QList<AccessFlagRow> rows() const { return accessFlagRows(m_part); }
    qint64 value() const;
    bool isChecked(Act act) const;
    // Changes the entry at once and stores it. A refused store restores the old value (unless
    // a later change replaced it meanwhile) and answers the refusal.
    QCoro::Task<ApiResult<Access>> setChecked(Act act, bool checked);
    bool saving() const { return m_pending > 0; }

Q_SIGNALS:
    void changed();

private:
    AccessStore m_store;
    int m_step = 0;
    AppRoles m_role = AppRoles::VISITOR;
    TransType m_part = TransType::PreSell;
    int m_pending = 0;
};

class AccessEditorPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit AccessEditorPage(const PageContext &context, AccessStore store = {},
                              QWidget *parent = nullptr);

    AccessEditorState *state() const { return m_state; }
    QAbstractButton *stepHeader(int step) const { return m_headers.value(step); }
    QList<QAbstractButton *> choices(int step) const;
    QCheckBox *flagBox(Act act) const;
    QLabel *flagHeader() const { return m_flagHeader; }
    void handleBack() override;

private:
    void showState();
    void buildFlags();
    void toggle(Act act, bool checked);

    AccessEditorState *m_state;
    QList<QAbstractButton *> m_headers;
    QStackedWidget *m_steps = nullptr;
    QWidget *m_roleStep = nullptr;
    QWidget *m_partStep = nullptr;
    QWidget *m_flagStep = nullptr;
    QLabel *m_flagHeader = nullptr;
    QList<std::pair<Act, QCheckBox *>> m_boxes;
};

// The page of the "roles" route: the editor for the owner, the refusal page for everyone
// else.
QWidget *buildAccessEditorRoute(const PageContext &context);

} // namespace kv
