#pragma once

#include "components/general/message_bar.h"

#include <QWidget>

#include <functional>

class QLabel;

// While the secure store waits for the system's keyring (typically for its own password prompt),
// a bar over the host's bottom edge says so, in the words of the splash screen's status line.
// saidElsewhere: the host's current screen says it itself, and the bar stays hidden.
class KeyringNotice : public QWidget
{
    Q_OBJECT
public:
    static constexpr int margin = MessageBar::margin;
    static constexpr int maxWidth = 520;

    KeyringNotice(QWidget *host, std::function<bool()> saidElsewhere);

    // Shown or hidden for the store's wait as it is now.
    void refresh();
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void restyle();

    std::function<bool()> m_saidElsewhere;
    QLabel *m_icon;
    QLabel *m_text;
};
