#pragma once

#include "components/general/detail_parts.h"
#include "components/general/tx_item_lines.h"
#include "models/clients_model.h"
#include "models/transactions_model.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TransactionsCubit;

// The client record a transaction's card and link stand for: the first client of the loaded list
// with its id, else the cash customer ("نقدي", "0"); none while no clients list is loaded.
std::optional<Client> clientOf(const Transactions &tx);

// The detail of one transaction beside the table: type and number, delete, print and close; the
// client card; payment figures; extra information; for an unpaid one the further payment; the
// product lines. The amount fields are the holder's.
class TransactionDetailPanel : public QFrame
{
    Q_OBJECT
public:
    TransactionDetailPanel(QWidget *parent, TransactionsCubit *cubit);

    // Shows record, held with its list.
    void showTransaction(TransactionRecord record, const QString &currency);
    const Transactions *record() const { return m_tx.get(); }
    void applyTheme();
    // Buttons follow the holder: disabled while a change is in flight, and while the page is still
    // handling one (settling: the list fetched again after it).
    void renderBusy();
    void setSettling(bool settling);

    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *printButton() const { return m_print; }
    QToolButton *closeButton() const { return m_close; }
    QFrame *clientCard() const { return m_clientCard; }
    QFrame *paySection() const { return m_paySection; }
    QLineEdit *cashField() const { return m_cashField; }
    QLineEdit *bankField() const { return m_bankField; }
    QPushButton *payButton() const { return m_payButton; }
    QLabel *itemsTitle() const { return m_itemsTitle; }
    TxItemsModel *itemsModel() const { return m_itemsModel; }
    // The value label of a detail line by its label ("الإجمالي", "المتبقي", ...); null when hidden.
    QLabel *detailValue(const QString &label) const;

    // Opens the delete confirmation; its "حذف" sends the deletion.
    void confirmDelete();

signals:
    void closeRequested();
    void clientRequested(const Transactions &tx);
    // A deletion has ended, whatever its outcome.
    void deleted();
    // The payment button was pressed for the transaction with this id.
    void payRequested(qint64 transactionId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Line
    {
        QWidget *row;
        QLabel *label;
        QLabel *value;
        QColor colour; // invalid: the primary text colour
        bool bold;
    };
    QFrame *section(const QString &icon, const QString &title, QLabel **titleLabel = nullptr);
    Line &line(QFrame *section, const QString &label, bool bold);
    QLineEdit *payField(QFrame *section, const QString &label, const QString &icon, const QColor &colour);
    void render();
    void setLine(const QString &label, const QString &value, const QColor &colour, bool shown = true);

    bool busy() const;

    TransactionsCubit *m_cubit;
    bool m_settling = false;
    TransactionRecord m_tx;
    QString m_currency;
    DetailParts::Head m_head;

    QToolButton *m_delete;
    QToolButton *m_print;
    QToolButton *m_close;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    QFrame *m_clientCard;
    QLabel *m_avatar;
    QLabel *m_clientName;
    QLabel *m_clientStatus;
    QLabel *m_clientOpen;
    QFrame *m_paymentSection;
    QFrame *m_infoSection;
    QFrame *m_paySection;
    QFrame *m_itemsSection;
    QLabel *m_itemsTitle;
    QList<Line> m_lines;
    QList<QFrame *> m_rules;
    QList<std::pair<QLabel *, QString>> m_sectionIcons;
    QList<QLabel *> m_sectionTitles;
    QList<std::tuple<QFrame *, QLabel *, QString, QColor>> m_payFieldLooks;
    QLineEdit *m_cashField;
    QLineEdit *m_bankField;
    QPushButton *m_payButton;
    QList<QLabel *> m_itemHeaders;
    TxItemsModel *m_itemsModel;
    QListView *m_items;
    QList<QFrame *> m_sections;
};
