#pragma once

#include "components/general/detail_parts.h"
#include "components/general/tx_item_lines.h"
#include "models/transactions_model.h"

#include <QList>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QListView;
class QToolButton;

// The side panel's product lines are the page kit's.
using EmployeeTxItemsModel = TxItemsModel;

// The side panel of one transaction: type and number, close icon, client, payment details and
// product lines. The page places it in its slot and shows a transaction with show().
class EmployeeTxDetailPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EmployeeTxDetailPanel(QWidget *parent);

    using QWidget::show;
    void show(const Transactions &tx, const QString &currency);

    QToolButton *closeButton() const { return m_close; }
    QListView *itemsView() const { return m_items; }
    EmployeeTxItemsModel *itemsModel() const { return m_itemsModel; }

signals:
    void closeRequested();

private:
    QFrame *section(const QString &icon, const QString &title, QWidget *parent, QLabel **titleLabel);
    QLabel *detRow(QFrame *card, const QString &name, const QString &label, bool bold);
    QFrame *rule(QWidget *parent);
    void render();

    std::optional<Transactions> m_tx;
    QString m_currency;
    DetailParts::Head m_head;
    QFrame *m_frame;
    QToolButton *m_close;
    QFrame *m_clientCard;
    QLabel *m_avatar;
    QLabel *m_clientName;
    QFrame *m_payCard;
    QLabel *m_price, *m_cash, *m_bankValue, *m_paid, *m_status;
    QFrame *m_itemsCard;
    QLabel *m_itemsTitle;
    QList<QLabel *> m_itemHeaders;
    EmployeeTxItemsModel *m_itemsModel;
    QListView *m_items;
    QList<QLabel *> m_sectionIcons;
    QList<QString> m_sectionIconNames;
    QList<QFrame *> m_rules;
};
