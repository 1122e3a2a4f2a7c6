#pragma once

#include "models/clients_model.h"
#include "models/products_model.h"
#include "models/transactions_model.h"
#include "models/users_model.h"

#include <QStringList>

#include <optional>

// Records built field by field for tests; every field not named stays unset.

// A user of the given type ("owner", "admin", "employee") with these permission keys.
Users makeUser(const QString &type, const QStringList &keys = {}, const std::optional<QString> &name = {},
               std::optional<qint64> id = {});
// The same user as the signed-in one (AppGlobals::currentUser).
void signInAs(const QString &type, const QStringList &keys = {}, const std::optional<QString> &name = {},
              std::optional<qint64> id = 1);

Product makeProduct(std::optional<qint64> id, const std::optional<QString> &name,
                    const std::optional<QString> &code, const std::optional<QString> &category,
                    std::optional<double> price, std::optional<double> cost, std::optional<qint64> quota,
                    std::optional<qint64> sales);
CategoryModel makeCategory(const QString &title, const QString &type = QStringLiteral("products"));
// The catalogue every page reads (AppGlobals::productsModel).
void setCatalogue(const QList<Product> &products, const QList<CategoryModel> &categories = {});

// type: "client" or "supplier".
Client makeParty(const QString &id, const QString &name, const std::optional<QString> &phone = {},
                 const std::optional<QString> &type = {});

Transactions makeTransaction(const QString &type, double price, double cash, double bank = 0);

// An attendance log: "2025-01-05 09:00:00" texts.
AttendanceModel makeArrival(const std::optional<QString> &start, std::optional<bool> late,
                            const std::optional<QString> &end = {});
