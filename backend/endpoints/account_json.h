#pragma once

#include "backend/json_writer.h"
#include "backend/store/database.h"

#include <QSqlQuery>
#include <QString>

namespace backend {

// The user and shop objects of the replies, written from fixed column lists.
class AccountJson
{
public:
    static const QString &userColumns(); // for "SELECT <columns> FROM users u"
    static const QString &shopColumns(); // for "SELECT <columns> FROM shops s"

    // Writes the user's keys into the object the writer has open.
    static void writeUserKeys(JsonWriter &w, const QSqlQuery &row, int first = 0);
    static qint64 userId(const QSqlQuery &row, int first = 0) { return row.value(first).toLongLong(); }
    static void writeShop(JsonWriter &w, const QSqlQuery &row, const QString &publicBase, int first = 0);
};

} // namespace backend
