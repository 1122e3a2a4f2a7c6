#pragma once

#include <QString>

class QWidget;

// A small card at the top right of the window, green for a success and red for a failure; it
// leaves after 4 s or when tapped. Every call adds its own card.
void showMyToast(QWidget *context, const QString &message, bool success);
