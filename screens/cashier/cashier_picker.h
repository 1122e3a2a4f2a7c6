#pragma once

#include "blocs/text_field.h"
#include "models/clients_model.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>

class CashierCubit;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The records of one kind from the shared clients list, last first, and those matching a search.
class PartyListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Suppliers when the flag is set, every other record otherwise, in the reverse of the shared
    // list's order; then those whose name, or failing that phone, holds the text (case ignored; a
    // field that arrived absent holds nothing).
    static QList<Client> partiesOf(bool suppliers, const QString &search);

    void setParties(QList<Client> parties);
    const QList<Client> &parties() const { return m_parties; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Client> m_parties;
};

// Chooses who a transaction is for: a client or the cash customer on the sale side, a supplier on
// the purchase side. The choice goes to AppGlobals::selectedClient.
class ClientPickerDialog : public QDialog
{
    Q_OBJECT
public:
    ClientPickerDialog(CashierCubit *cubit, bool suppliers, QWidget *parent);

    bool suppliers() const { return m_suppliers; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListView *list() const { return m_list; }
    const PartyListModel *model() const { return m_model; }
    QPushButton *cashTile() const { return m_cash; }
    QPushButton *addButton() const { return m_add; }

    void choose(int row);
    void chooseCash();

signals:
    void addRequested();

private:
    void refill();

    CashierCubit *m_cubit;
    bool m_suppliers;
    TextField m_search;
    QLineEdit *m_searchEdit;
    QPushButton *m_add;
    QPushButton *m_cash = nullptr;
    QStackedWidget *m_stack;
    QListView *m_list;
    PartyListModel *m_model;
};
