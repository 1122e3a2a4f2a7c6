#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

// The page's floating message bar: green for a success, red for a failure, above the bottom of the
// page, for 3 s each; a message asked for while another shows waits for it.
class FloatingMessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shownMs = 3000;

    FloatingMessageBar(QWidget *page, int iconPx, int radius);

    void showMessage(bool success, const QString &message);

    // What shows now; empty when nothing does.
    QString currentText() const;
    bool currentIsSuccess() const { return m_success; }
    qsizetype waiting() const { return m_queue.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void next();
    void place();

    struct Entry
    {
        bool success;
        QString message;
    };
    QList<Entry> m_queue;
    QTimer m_timer;
    QLabel *m_icon;
    QLabel *m_text;
    int m_iconPx;
    int m_radius;
    bool m_success = true;
};
