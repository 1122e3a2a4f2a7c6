#pragma once

#include "components/general/side_panel_slot.h"
#include "models/users_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class EmployeesCubit;
class EmployeeTransactionsTab;
class EmployeeTxDetailPanel;
class QFrame;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QAbstractButton;
class PageTopBar;
class QVBoxLayout;

// Counts over an employee's attendance logs; a log without a late flag counts in the total only.
struct AttendanceCounts
{
    int total = 0;
    int onTime = 0;
    int late = 0;

    static AttendanceCounts of(const QList<AttendanceModel> &logs);
    // On time over total, 0 without logs.
    double fill() const { return total > 0 ? double(onTime) / double(total) : 0.0; }
    // fill() as a whole percentage, half-way going up (1 of 8 gives 13).
    int percent() const;
};

// One employee on a page of their own: top bar with the salary button, the sidebar with contact
// details, figures and the attendance summary, and the transactions, permissions and attendance
// tabs beside a side panel for one transaction. Shows the record it was opened with and sends no
// request; the salary payment runs on the holder handed over, which it shares with its children.
class EmployeeProfilePage : public QWidget
{
    Q_OBJECT
public:
    EmployeeProfilePage(QWidget *parent, Users employee, EmployeesCubit *cubit);
    ~EmployeeProfilePage() override;

    static constexpr int sidebarWidth = 300;
    static constexpr int panelWidth = 340;

    // Sum of the prices of the "sale" transactions.
    static double totalSales(const Users &employee);

    const Users &employee() const { return _emp; }
    // The index (into the employee's transactions) whose side panel is open.
    std::optional<int> selectedTx() const { return _selectedTx; }
    QString txFilter() const;
    // A row tap: the selected transaction again closes the panel, another one shows it.
    void pickTransaction(int index);
    void closeTxDetail();

    SidePanelSlot *panelSlot() const { return m_slot; }
    EmployeeTransactionsTab *transactionsTab() const { return m_txTab; }
    EmployeeTxDetailPanel *txPanel() const { return m_txPanel; }
    QTabBar *tabBar() const { return m_tabs; }
    QStackedWidget *tabViews() const { return m_views; }
    QPushButton *payButton() const { return m_pay; }
    QAbstractButton *backButton() const { return m_back; }

private:
    QWidget *buildTopBar();
    QWidget *buildSidebar();
    QWidget *buildAttProgress();
    QWidget *buildMainContent();
    QWidget *buildTransactionsTab();
    QWidget *buildPermissionsTab();
    QWidget *buildAttendanceTab();
    QWidget *buildTxDetail();

    QLabel *badge(const QString &text, const QColor &colour, QWidget *parent);
    QFrame *pillInfo(const QColor &colour, const QString &icon, const QString &text, QWidget *parent);
    QFrame *finCard(const QString &name, const QColor &colour, const QString &icon, const QString &title);
    QWidget *infoTile(const QString &name, const QString &icon, const QString &label,
                      const std::optional<QString> &value);
    QWidget *emptyState(const QString &name, const QString &text, const QString &icon, QWidget *parent);

    void render();
    void showSlot();
    void updateTabIcons();
    void openPayDialog();

    const Users _emp;
    std::optional<int> _selectedTx;
    QString _txFilter;

    QWidget *m_body = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    PageTopBar *m_topBar = nullptr;
    QAbstractButton *m_back = nullptr;
    QLabel *m_attBadge = nullptr;
    QPushButton *m_pay = nullptr;
    QWidget *m_avatarBig = nullptr;
    QLabel *m_salary = nullptr;
    QLabel *m_sales = nullptr;
    QLabel *m_balance = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    EmployeeTransactionsTab *m_txTab = nullptr;
    SidePanelSlot *m_slot = nullptr;
    EmployeeTxDetailPanel *m_txPanel = nullptr;
    QListView *m_attList = nullptr;
    // Labels and frames coloured by the theme, with the names their look takes from it.
    QList<QPair<QWidget *, QString>> m_iconLabels;
};
