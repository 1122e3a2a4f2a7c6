#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;

// A floating message bar over a host widget: green with a check for a success, red with an error
// sign for a failure, the message in white, 20 pixels above the host's bottom edge, for 3 s each
// (a bar whose look says so holds its messages longer). A message asked for while another shows
// waits for it.
class MessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int durationMs = 3000;
    static constexpr int margin = 20;

    struct Look
    {
        int iconPx = 20;
        int radius = 12;
        // 0: the host's width less the margins; otherwise at most this wide, centred.
        int maxWidth = 0;
        // How long each message shows.
        int holdMs = durationMs;
    };

    MessageBar(QWidget *host, Look look);

    void showMessage(const QString &message, bool success);

    // The bar on screen (first) and the ones waiting, as "+text" for a success and "-text" for a
    // failure.
    QStringList queued() const;
    // What shows now; empty when nothing does.
    QString currentText() const;
    bool currentIsSuccess() const { return m_success; }

    // The window's own bar, 350 pixels wide: it outlives the page that asked for it (the sign-in
    // page is replaced by the splash screen while its success bar shows).
    static void showInWindow(QWidget *context, const QString &message, bool success);
    static QStringList queuedInWindow(const QWidget *context);
    // The window's own bar, when it has been made.
    static MessageBar *inWindow(const QWidget *context);

    // What such a bar holds, laid out in bar: an iconPx square icon (at the top) before a wrapping
    // plain text.
    struct Parts
    {
        QLabel *icon;
        QLabel *text;
    };
    static Parts buildParts(QWidget *bar, int iconPx);
    // Puts bar, width wide and at least minHeight tall, centred margin pixels above its parent's
    // bottom edge.
    static void placeOverBottom(QWidget *bar, int width, int minHeight);

signals:
    // The last message has gone and the bar is hidden.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void next();
    void place();

    struct Entry
    {
        QString message;
        bool success;
    };
    QList<Entry> m_queue;
    QTimer m_timer;
    QLabel *m_icon;
    QLabel *m_text;
    Look m_look;
    bool m_success = true;
};
