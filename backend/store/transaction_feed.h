#pragma once

#include "backend/json_writer.h"
#include "backend/store/database.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace backend {

struct FeedItem
{
    qint64 id = 0;
    qint64 productId = 0;
    QString productName;
    QString productCategory;
    qint64 priceCents = 0;
    qint64 costCents = 0;
    qint64 quantity = 0;
    qint64 totalCents = 0;
};

struct FeedTransaction
{
    qint64 id = 0;
    qint64 seq = 0;
    QString type;
    qint64 priceCents = 0;
    qint64 cashCents = 0;
    qint64 bankCents = 0;
    QVariant comment;
    QVariant moreInfo;
    qint64 clientId = 0;
    qint64 employeeId = 0;
    qint64 createdBy = 0;
    QString createdAt;
    QVariant modifiedAt;
    QString partyName;
    QList<FeedItem> items;
};

// Reads a shop's transactions with their lines and writes them in the form every list reply shares.
class TransactionFeed
{
public:
    // `condition` is a fixed SQL fragment of the caller (never input); its values are bound.
    static QList<FeedTransaction> load(const Database &db, qint64 shopId, const QString &condition = {},
                                       const QVariantList &values = {});
    static void write(JsonWriter &w, const FeedTransaction &t);
    static void writeArray(JsonWriter &w, const QList<const FeedTransaction *> &list);
};

} // namespace backend
