#pragma once

#include "components/general/feature_page.h"
#include "components/general/painted_row_delegate.h"

#include "models/users_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ChipRow;
class EmployeesCubit;
class ListStates;
class MessageBar;
class PageTopBar;
class SearchBox;
class SummaryStrip;
class QLabel;
class QLineEdit;
class QPushButton;
class RowFade;

// The employees the grid shows, in the page's order.
class EmployeesGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setEmployees(QList<Users> employees);
    const QList<Users> &employees() const { return m_employees; }
    const Users *at(int row) const
    {
        return row >= 0 && row < m_employees.size() ? &m_employees.at(row) : nullptr;
    }

private:
    QList<Users> m_employees;
};

// What a card does; the page fills it in.
struct EmployeeCardHooks
{
    std::function<void(const Users &)> profile;
    std::function<void(const Users &)> edit;
    std::function<void(const Users &)> pay;
};

// Draws one employee card: avatar with today's attendance dot, name, role and status chips, phone,
// shift and salary, the attendance band and the buttons; a tap past the edit and pay buttons opens
// the profile. The edit button shows for a user with "employees_edit", the pay button with
// "employees_hr".
class EmployeeCardDelegate : public PaintedRowDelegate
{
    Q_OBJECT
public:
    // Cards are at most this wide, this far apart, and this much wider than high.
    static constexpr int maxCardWidth = 300;
    static constexpr int gap = 14;
    static constexpr double aspect = 0.82;
    enum Button { profileButton, editButton, payButton };

    EmployeeCardDelegate(EmployeesGridModel *model, EmployeeCardHooks hooks, QListView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setCardSize(QSize size) { m_size = size; }
    QSize cardSize() const { return m_size; }

    // Where a card's buttons lie (null when not shown), for a card drawn in rect.
    // With the card's employee, the buttons that card offers; without, those of any employee's.
    QRect profileRect(const QRect &card, const Users *employee = nullptr) const;
    QRect editRect(const QRect &card, const Users *employee = nullptr) const;
    QRect payRect(const QRect &card, const Users *employee = nullptr) const;
    // Edit is offered with "employees_edit", and on the owner's card to the owner alone.
    static bool offersEdit(const Users &employee);

    // The profile, edit and pay buttons.
    QList<RowButton> buttons(const QModelIndex &index) const override;
    std::function<void()> tap(const QModelIndex &index) const override;
    // The name, role, status and today's attendance.
    QString rowName(const QModelIndex &index) const override;

    // The card's texts as drawn.
    static QString shiftText(const Users &employee);
    static QString salaryText(const Users &employee, const QString &currency);

protected:
    void paintCell(QPainter *painter, const Cell &cell) const override;
    void paintButton(QPainter *painter, const Cell &cell, const RowButton &button) const override;

private:
    // The card's layout at its natural size: every part's place, for a card width.
    struct Layout;
    Layout layout(const QRect &card, const Users *employee = nullptr) const;

    EmployeesGridModel *m_model;
    EmployeeCardHooks m_hooks;
    // The hover's share, 0 at rest and 1 under the mouse, kept as a colour's alpha.
    RowFade *m_hover;
    QSize m_size {maxCardWidth, int(maxCardWidth / aspect)};
};

// The employees page: top bar with refresh, attendance and add, five summary cards over the shared
// list, the search and status chips, and the grid of cards. It provides a holder of its own, starts
// its fetch when built, and shows every outcome of that holder in its floating message bar.
class EmployeesScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit EmployeesScreen2(QWidget *parent);
    ~EmployeesScreen2() override;

    // The status chips, in order.
    static QStringList filters();
    // The columns of a grid this wide: one per 314 pixels begun, at least one.
    static int columnsFor(int width);

    EmployeesCubit *cubit() const { return m_cubit; }
    // The employees the grid shows: the search results while the search text is not empty, else
    // the holder's filtered list.
    QList<Users> _displayList() const;

    // For tests.
    QPushButton *refreshButton() const { return m_refresh; }
    // Null for a user without "employees_hr" / "employees_add".
    QPushButton *attendanceButton() const { return m_attendance; }
    QPushButton *addButton() const { return m_add; }
    QWidget *spinner() const;
    QLabel *cardValue(int i) const;
    QLineEdit *searchEdit() const { return m_search; }
    QList<QPushButton *> chips() const;
    QListView *grid() const { return m_grid; }
    EmployeesGridModel *gridModel() const { return m_model; }
    EmployeeCardDelegate *cardDelegate() const { return m_delegate; }
    // 0 cards, 1 spinner, 2 empty state.
    int gridPage() const;
    MessageBar *messageBar() const { return m_bar; }
    // The bar shown over a page pushed above this one; null until needed.
    MessageBar *coveredMessageBar() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildCards();
    QWidget *buildToolbar();
    QWidget *buildGrid();
    void _showSnack(const QString &message, bool success);
    void _showAddEditDialog(bool edit, std::optional<Users> emp);
    void _showAttendanceDialog();
    void _showPayDialog(const Users &employee);
    void _openProfile(const Users &employee);

    void applyTheme();
    void onState();
    void render();
    void renderCards();
    void layoutGrid();

    EmployeesCubit *m_cubit;
    QWidget *m_body;
    MessageBar *m_bar;
    QPointer<MessageBar> m_coveredBar;
    QPointer<QWidget> m_profile;

    PageTopBar *m_topBar;
    QPushButton *m_refresh;
    QPushButton *m_attendance = nullptr;
    QPushButton *m_add = nullptr;

    SummaryStrip *m_strip;

    SearchBox *m_searchBox;
    QLineEdit *m_search;
    ChipRow *m_chips;

    ListStates *m_stack;
    QListView *m_grid;
    EmployeesGridModel *m_model;
    EmployeeCardDelegate *m_delegate;
    // Last: it goes first, taking the body before the holder.
    FeaturePage<EmployeesCubit> m_skeleton;
};
