#pragma once

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

// The look the employee dialogs share: the title, and the two buttons at a dialog's foot (a quiet
// one and a filled one).
QString quietButtonSheet(const QWidget *context);
QString filledButtonSheet(const QColor &colour, const QColor &text);
QPushButton *footButton(const QString &text, const QString &name, QWidget *parent);
QString titleSheet(const QWidget *context);
