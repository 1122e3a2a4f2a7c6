#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

// The kinds of transaction the backend knows, one row each: its type text and how the lists name,
// filter, colour and draw it. Every page and record reads them here.
namespace TransactionKinds {

enum Id : quint8 { sale, inventory, saleReturn, inventoryReturn, expense, deposit, cashout, other };
// A set of kinds, one bit per Id.
using Ids = quint16;
constexpr Ids bit(Id id)
{
    return Ids(1u << id);
}

// The fixed accent colour a kind is shown in; the pages give each its colour.
enum class Accent : quint8 { success, info, warning, error, primaryLight };

// Sales and purchases, both returns, and the cash-box movements.
enum class Group : quint8 { trade, returned, cash };

struct Kind
{
    Id id;
    // The backend's "transaction_type".
    QString wire;
    // The transactions page's type tab.
    QString tab;
    // The client and employee profiles' filter chip; empty for a kind they do not list apart.
    QString filter;
    // The Arabic name the lists, panels and receipt show.
    QString name;
    Accent accent;
    // A Material icon name.
    QString icon;
    Group group;
    // Its payments in an employee's running balance: +1 or -1.
    int balanceSign;
};

// Every kind, in the order of Id.
const std::array<Kind, 7> &all();
const Kind &kind(Id id);
// The kind of a type text; null for an unset type or one no kind has.
const Kind *of(const std::optional<QString> &type);
Id idOf(const std::optional<QString> &type);

// The kinds whose tab, or whose filter chip, is that label; none for any other label.
Ids withTab(const QString &tab);
Ids withFilter(const QString &filter);
// The first kind of a set, in the order of Id; null for none.
const Kind *first(Ids ids);
// The tab labels and the filter chips, each once, in the order of the kinds.
QStringList tabs();
QStringList filters();

} // namespace TransactionKinds
