#pragma once

#include "components/general/choice_button.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateTime>

#include <optional>

class AppDialog;
class QLabel;
class QPushButton;
class QToolButton;
class TransactionsCubit;

// The top bar's date button: calendar icon, the holder's range label ("اختر نطاق تاريخ" while it is
// empty) and a drop-down arrow; a tap opens the date-range dialog for the same holder.
class DateRangeButton : public QAbstractButton
{
    Q_OBJECT
public:
    DateRangeButton(QWidget *parent, TransactionsCubit *cubit);

    QString label() const;
    // The label as drawn: its dates isolated, so they read as written.
    QString shownLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TransactionsCubit *m_cubit;
};

// A month calendar that picks a range: the first tap picks a day, the second the other end.
// Both ends in the accent colour, the days between tinted, today's number bold in the accent.
class RangeCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit RangeCalendar(QWidget *parent);

    // Shows the range without counting as the user's choice.
    void setRange(const QDate &start, const QDate &end);
    QDate rangeStart() const { return m_start; }
    QDate rangeEnd() const { return m_end; }
    // The days, the weekday captions and the month bar's title and arrows in the theme's colours.
    void setColours(const QColor &text, const QColor &secondary);
    QToolButton *previousMonthButton() const;
    QToolButton *nextMonthButton() const;

signals:
    // The user's own choice: the end is the start while only one day is picked.
    void rangePicked(const QDate &start, const QDate &end);

protected:
    bool event(QEvent *event) override;
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    void pick(QDate date);
    void setArrows();

    QDate m_start;
    QDate m_end;
    bool m_waitingForEnd = false;
    QColor m_text;
    QColor m_secondary;
};

// One entry of the dialog's preset list: icon and label, its highlight fading over 160 ms.
class PresetEntry : public ChoiceButton
{
    Q_OBJECT
public:
    PresetEntry(const QString &key, const QString &label, const QString &icon, QWidget *parent);

    QString key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};

// The modal date-range dialog: presets and a calendar; "تطبيق" writes the range into the holder
// and refilters, "إعادة تعيين" sets it to now; any other way out changes nothing.
class DateRangeDialog : public QObject
{
    Q_OBJECT
public:
    DateRangeDialog(QWidget *context, TransactionsCubit *cubit);

    AppDialog *dialog() const { return m_dialog; }
    QString preset() const { return m_preset; }
    std::optional<QDateTime> start() const { return m_start; }
    std::optional<QDateTime> end() const { return m_end; }
    RangeCalendar *calendar() const { return m_calendar; }
    PresetEntry *entry(const QString &key) const;
    QLabel *rangeText() const { return m_rangeText; }
    QLabel *countText() const { return m_countText; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *resetButton() const { return m_reset; }

    void selectPreset(const QString &key);
    void apply();
    void reset();
    QString formatRange() const;

private:
    void render();
    void applyTheme();

    TransactionsCubit *m_cubit;
    AppDialog *m_dialog;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QString m_preset = QStringLiteral("Custom");
    QList<PresetEntry *> m_entries;
    QList<QLabel *> m_captions;
    QWidget *m_header;
    QLabel *m_headerIcon;
    QLabel *m_title;
    QLabel *m_rangeText;
    QPushButton *m_closeButton;
    QWidget *m_side;
    class QScrollArea *m_sideScroll;
    RangeCalendar *m_calendar;
    QLabel *m_infoIcon;
    QLabel *m_countText;
    QPushButton *m_reset;
    QPushButton *m_apply;
};

// Opens the dialog over the window for the holder and returns at once.
DateRangeDialog *openDateRangeDialog(QWidget *context, TransactionsCubit *cubit);
