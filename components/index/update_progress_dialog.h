#pragma once

#include "components/general/app_dialog.h"

#include <QCoroTask>
#include <QString>

class QLabel;
class QPushButton;
class TextBlock;
namespace progress_ui {
class ProgressLine;
}

// The download of an update: status, progress bar, and the way back once it failed. It starts
// the download when it is first shown and cannot be closed while it runs.
class UpdateProgressDialog : public AppDialog
{
    Q_OBJECT
public:
    UpdateProgressDialog(QString link, QWidget *context);

    double progress() const { return _progress; }
    QString statusText() const { return _status; }
    bool isFailed() const { return _failed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _run();
    void render();

    QString m_link;
    double _progress = 0.0;
    QString _status;
    bool _failed = false;
    bool m_started = false;

    QLabel *m_icon = nullptr;
    QLabel *m_statusLabel = nullptr;
    progress_ui::ProgressLine *m_bar = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_close = nullptr;
};
