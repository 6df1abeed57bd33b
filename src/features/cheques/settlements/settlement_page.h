#pragma once

// The settlement screen: the settlement being edited with the party's documents made beside it
// in four tabs (receive and pay, received cheques, paid cheques, income and expense), the
// party card and the lines. A document or cheque of the party saved in a tab joins the
// settlement by its line on the party's account, and a stored settlement is saved after it.
// Above 700 pixels the tabs stand beside the lines; narrower, the party card above the lines.

#include "features/cheques/settlements/settlement_commands.h"
#include "features/feature_page.h"
#include "models/settle.h"

#include <QCoroTask>
#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace kv {

class DocumentLinesModel;
class PartyBalanceCard;
class ScreenState;
class SettlementLinesPanel;

// The titles of the screen's tabs, in order.
QStringList settlementTabTitles();
// The page of the tab at `index`, made under the parent.
QWidget *settlementTabPage(int index, const PageContext &context, QWidget *parent);
// The tab that shows a document of the kind; none for a kind no tab makes.
std::optional<int> settlementTabOfKind(TransType kind);

class SettlementPage : public FeaturePage
{
    Q_OBJECT

public:
    explicit SettlementPage(const PageContext &context, QWidget *parent = nullptr);

    bool isWideScreen() const { return m_wide; }
    QLineEdit *idField() const { return m_id; }
    QTabBar *tabBar() const { return m_tabBar; }
    // The tabs' pages, every one of them made.
    QStackedWidget *tabPages() const;
    PartyBalanceCard *partyCard() const { return m_card; }
    SettlementLinesPanel *linesPanel() const { return m_panel; }
    // The narrow layout's cards of the lines, one per line of the edited header.
    QListView *lineList() const { return m_list; }
    DocumentLinesModel *lineCards() const { return m_cards; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *addLinesButton() const { return m_addLines; }
    QPushButton *newDocumentButton() const { return m_newDocument; }
    QPushButton *deleteButton() const { return m_delete; }
    // The remainder between the two sums, in the narrow layout.
    QLabel *totalsLabel() const { return m_totals; }
    ScreenState *screenState() const { return m_screen; }

    // The lines picked from the party's turnover; by default the turnover report in picking
    // mode, in a dialog. None picked: an empty list.
    using LinePicker = std::function<QCoro::Task<QList<Trans>>(QWidget *context)>;
    void setLinePicker(LinePicker picker) { m_pickLines = std::move(picker); }

    void selectTab(int index);
    // The home page's choice of a kind: the tab that makes it (wide only), and on the income
    // and expense tab an unsaved document of that kind.
    void showKind(TransType kind);
    // Saves a stored settlement behind the wait dialog; an unsaved one is never sent.
    QCoro::Task<void> submitSettlement();
    QCoro::Task<void> loadSettlementById(const QString &text);
    // A new document of the kind for the party: in tab 0 (inTab) or as a dialog; the cheque
    // kinds open their own forms. Each by its create right; refused, nothing opens.
    QCoro::Task<void> openNewDocument(TransType kind, bool inTab);
    QCoro::Task<void> addLinesFromTurnover();
    QCoro::Task<void> deleteSettlement();
    // The narrow list's card: its line out of the settlement, saved when stored.
    QCoro::Task<void> removeCurrentListLine();

    // What a saved document or cheque of the tabs does to the settlement; the screen's own
    // listeners call them.
    QCoro::Task<void> documentSaved(ApiResult<Doc> result);
    QCoro::Task<void> chequeSaved(TransType kind, ActionType action, qint64 chequeId,
                                  qint64 customerRef);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar(QWidget *parent);
    QWidget *buildButtons(QWidget *parent);
    void showSettlement();
    // Puts the tab's page in place of its stand-in, once.
    void buildTab(int index);
    // Builds the tabs from `from` on, a tab a turn.
    void buildLaterTabs(int from);
    void showResult(const ApiResult<Settle> &result);
    void fillLineList();

    ScreenState *m_screen = nullptr;
    bool m_wide = true;
    LinePicker m_pickLines;
    QLineEdit *m_id = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<bool> m_tabBuilt;
    PartyBalanceCard *m_card = nullptr;
    SettlementLinesPanel *m_panel = nullptr;
    QListView *m_list = nullptr;
    DocumentLinesModel *m_cards = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_addLines = nullptr;
    QPushButton *m_newDocument = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_totalDebtor = nullptr;
    QLabel *m_totals = nullptr;
    QLabel *m_totalCreditor = nullptr;
};

} // namespace kv
