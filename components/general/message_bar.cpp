#include "components/general/message_bar.h"

#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString queueName = u"pos_message_bars"_s;

struct Pending
{
    QString message;
    bool success;
};

// One per window: the bar on screen and the ones waiting; keeps the bar placed when the window
// changes size.
class BarQueue : public QObject
{
public:
    explicit BarQueue(QWidget *window)
        : QObject(window)
        , _window(window)
    {
        setObjectName(queueName);
        window->installEventFilter(this);
    }

    static BarQueue *of(const QWidget *context, bool create)
    {
        QWidget *window = context ? context->window() : nullptr;
        if (!window)
            return nullptr;
        auto *q = window->findChild<BarQueue *>(queueName, Qt::FindDirectChildrenOnly);
        if (!q && create)
            q = new BarQueue(window);
        return q;
    }

    void add(const QString &message, bool success)
    {
        _waiting.enqueue({message, success});
        if (!_current)
            next();
    }

    QStringList texts() const
    {
        QStringList out;
        if (_current)
            out << _currentText;
        for (const Pending &p : _waiting)
            out << (p.success ? u"+"_s : u"-"_s) + p.message;
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void next()
    {
        if (_waiting.isEmpty())
            return;
        const Pending p = _waiting.dequeue();
        _currentText = (p.success ? u"+"_s : u"-"_s) + p.message;

        auto *bar = new QFrame(_window);
        bar->setObjectName(u"message_bar"_s);
        bar->setLayoutDirection(Qt::RightToLeft);
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(u"QFrame#message_bar { background: %1; border-radius: 12px; }"_s.arg(
            (p.success ? GlobalColors::success : GlobalColors::error).name()));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(10);
        auto *icon = new QLabel(bar);
        icon->setPixmap(Icons::material(p.success ? u"check_circle"_s : u"error"_s, Qt::white, 22));
        icon->setAccessibleName(p.success ? u"نجاح"_s : u"خطأ"_s);
        auto *text = new QLabel(bar);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setText(p.message);
        QFont f = text->font();
        f.setWeight(QFont::DemiBold);
        text->setFont(f);
        text->setStyleSheet(u"color: white; background: transparent;"_s);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        bar->setAccessibleName(p.message);
        _current = bar;
        place();
        bar->show();
        bar->raise();

        QTimer::singleShot(MessageBar::durationMs, this, [this, bar] {
            bar->deleteLater();
            _current = nullptr;
            _currentText.clear();
            next();
        });
    }

    void place()
    {
        if (!_current)
            return;
        const int w = qMin(MessageBar::width, _window->width() - 2 * MessageBar::margin);
        const int h
            = _current->heightForWidth(w) > 0 ? _current->heightForWidth(w) : _current->sizeHint().height();
        _current->setGeometry((_window->width() - w) / 2, _window->height() - MessageBar::margin - h, w, h);
    }

    QWidget *_window;
    QPointer<QFrame> _current;
    QString _currentText;
    QQueue<Pending> _waiting;
};

} // namespace

void MessageBar::show(QWidget *context, const QString &message, bool success)
{
    if (BarQueue *q = BarQueue::of(context, true))
        q->add(message, success);
}

QStringList MessageBar::queued(const QWidget *context)
{
    const BarQueue *q = BarQueue::of(context, false);
    return q ? q->texts() : QStringList();
}
