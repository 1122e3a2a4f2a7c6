#pragma once

#include "services/apis/service_result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One line of a product's history: a transaction line that moved the product.
class ProductHistroyModel
{
public:
    QString transactionType = QStringLiteral("null");
    std::optional<QString> transactionDateCreated;
    QString itemQuantity = QStringLiteral("null");
    QString itemTotalPrice = QStringLiteral("null");

    static ProductHistroyModel fromJson(const Json &json);
    QString typeAR() const;
};

// One category of the catalogue.
class CategoryModel
{
public:
    std::optional<QString> categoryTitle;
    // "products" for the categories the products page offers.
    std::optional<QString> categoryType;

    static CategoryModel fromJson(const Json &json);
};

// One stock item. Every field is unset on a product built field by field.
class Product
{
public:
    std::optional<qint64> productId;
    std::optional<QString> productName;
    std::optional<QString> productCode;
    std::optional<QString> productCategory;
    std::optional<double> productPrice;
    std::optional<double> productCost;
    std::optional<qint64> productQuota;
    std::optional<qint64> productSales;
    std::optional<double> productRevenue;
    std::optional<double> productProfit;
    // Date and time on two lines; "null" when the reply had none.
    std::optional<QString> productDateCreated;
    std::optional<QString> productDateModified;
    // None when the reply had no history (not the same as an empty one).
    std::optional<QList<ProductHistroyModel>> history;

    static Product fromJson(const Json &json);

    // A new product: every value a JSON text, or null for an unset name, code or category.
    Json addJson() const;
    // A changed product: never carries the stock quantity. Values are texts, or null for an unset
    // name or category.
    Json updateJson() const;
};

// The catalogue reply.
class ProductsModel
{
public:
    // None when the reply has no "products".
    std::optional<QList<Product>> products;
    QList<CategoryModel> categories;

    static ProductsModel fromJson(const Json &json);

    // The reply read straight from its UTF-8 bytes, on any thread: the records that
    // fromJson(Json::parse(bytes)) gives, and beside them the reply's "success" and "message" as a
    // small object. None when only the full decoding can settle the bytes: anything fromJson
    // refuses, a key given twice, a value whose text form needs the full reply.
    static std::optional<std::pair<Json, ProductsModel>> fromUtf8(QByteArrayView utf8);
};

// Lower-cased category titles and names of a catalogue's products, in list order: what the
// products search compares. Titles and names that are missing are empty texts.
struct ProductSearchKeys
{
    QList<QString> categories;
    QList<QString> names;
    // The same, laid out for a fast scan: every lowered name after a separator in one text, where
    // each name starts; the distinct lowered titles and each product's place among them.
    QString nameText;
    QList<qsizetype> nameStarts;
    QList<QString> titles;
    QList<qsizetype> titleOf;

    static std::shared_ptr<const ProductSearchKeys> of(const QList<Product> &products);

    // The positions, in order, of the products whose lowered category or name holds needle
    // (itself lower case).
    QList<qsizetype> matches(const QString &needle) const;
};

// The catalogue as read beside the decoding of its reply, off the user-interface thread.
struct CatalogueReading
{
    // None when the reply could not be read into records.
    std::optional<ProductsModel> model;
    // Why it could not.
    QString error;
    std::shared_ptr<const ProductSearchKeys> searchKeys;

    // The reading of a decoded reply; never throws.
    static CatalogueReading read(const Json &reply);
    // From the reply's bytes, or none as ProductsModel::fromUtf8.
    static std::optional<std::pair<Json, CatalogueReading>> read(QByteArrayView utf8);
};
