#pragma once

#include <QDate>
#include <QTime>

#include <functional>

class QWidget;

// The employee dialog's date and time pickers. Each returns at once and calls picked with the
// choice later, never when the user cancels.
class EmployeePickers
{
public:
    EmployeePickers() = delete;

    using DateChooser = std::function<void(QWidget *context, QDate first, QDate last, QDate initial,
                                           std::function<void(QDate)> picked)>;
    using TimeChooser
        = std::function<void(QWidget *context, QTime initial, std::function<void(QTime)> picked)>;

    static void chooseDate(QWidget *context, QDate first, QDate last, QDate initial,
                           std::function<void(QDate)> picked);
    static void chooseTime(QWidget *context, QTime initial, std::function<void(QTime)> picked);

    // Seams; an empty function restores the in-window pickers below.
    static void setDateChooser(DateChooser chooser);
    static void setTimeChooser(TimeChooser chooser);
};
