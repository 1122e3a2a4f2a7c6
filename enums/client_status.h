#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

// The payment states of a client or a supplier, one row each: the text the clients page's filter
// chip, the table's badge and the profile show, and the colour they show it in. Every page and
// record reads them here.
namespace ClientStatus {

// In the order of the filter chips.
enum Id : quint8 { due, paid, none };

// The colour a status is shown in; the pages give each its colour.
enum class Accent : quint8 { error, success, secondaryText };

struct Status
{
    Id id;
    QString text;
    Accent accent;
};

// Every status, in the order of Id.
const std::array<Status, 3> &all();
const Status &status(Id id);
// The status whose text is that; null for any other text.
const Status *withText(const QString &text);
// The texts, in the order of Id.
QStringList texts();

} // namespace ClientStatus
