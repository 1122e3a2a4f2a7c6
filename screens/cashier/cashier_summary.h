#pragma once

#include <QFrame>
#include <QTimer>

class CashierCubit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The till's right-hand column: party, total, cash and bank, what remains or is given back, the
// note and the two checkout buttons.
class CashierSummaryPanel : public QFrame
{
    Q_OBJECT
public:
    CashierSummaryPanel(CashierCubit *cubit, QWidget *parent);

    void render();
    void applyTheme();

    // For tests and the page.
    QLineEdit *cashEdit() const { return m_cash; }
    QLineEdit *bankEdit() const { return m_bank; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *confirmButton() const { return m_confirm; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The party box was pressed; the flag is true on the purchase side.
    void pickerRequested(bool suppliers);

private:
    struct MiniCard
    {
        QFrame *frame;
        QLabel *icon;
        QLabel *caption;
        QLabel *amount;
    };
    QLineEdit *paymentField(QWidget *parent, const QString &icon, const QString &label, QLabel **iconLabel,
                            QLabel **caption, QLabel **symbol, QFrame **box);
    MiniCard miniCard(QWidget *parent);
    void fillCard(const MiniCard &card, const QColor &colour, const QString &icon, const QString &caption,
                  const QString &amount);
    void checkout(bool print);

    CashierCubit *m_cubit;
    QLabel *m_headerIcon;
    QLabel *m_title;
    QLabel *m_badge;
    QFrame *m_client;
    QLabel *m_clientIcon;
    QLabel *m_clientCaption;
    QLabel *m_clientName;
    QLabel *m_clientArrow;
    QToolButton *m_clientClear;
    QFrame *m_totalBox;
    QLabel *m_totalCaption;
    QLabel *m_totalAmount;
    QLabel *m_totalSymbol;
    QLabel *m_totalCount;
    QFrame *m_cashBox, *m_bankBox;
    QLineEdit *m_cash, *m_bank;
    QLabel *m_cashIcon, *m_bankIcon, *m_cashCaption, *m_bankCaption, *m_cashSymbol, *m_bankSymbol;
    MiniCard m_left, m_change;
    QFrame *m_noteBox;
    QLabel *m_noteIcon;
    QPlainTextEdit *m_note;
    QPushButton *m_print;
    QPushButton *m_confirm;
    QTimer m_spin;
    int m_spinAngle = 0;
};
