#pragma once

#include "models/list_reading.h"
#include "models/shared_list.h"
#include "services/apis/service_result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One line of a product's history: a transaction line that moved the product.
class ProductHistroyModel
{
public:
    ProductHistroyModel() { } // as Product's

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
    // Provided, so that a product made empty (a list's new element) is not zeroed first.
    Product() { }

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
    static std::optional<std::pair<Json, ProductsModel>> fromUtf8(const QByteArray &utf8);
};

// What the product searches compare, made once per catalogue (off the user-interface thread with
// the records): every product's lowered name and lowered code as UTF-8, each after a separator
// byte, in one text each, where each product's part starts (one more at the end), and the distinct
// lowered category titles with each product's place among them (-1: no category).
struct ProductSearchKeys
{
    QByteArray nameText;
    std::vector<qsizetype> nameStarts;
    QByteArray codeText;
    std::vector<qsizetype> codeStarts;
    QList<QString> titles;
    std::vector<qint32> titleOf;
    // False when some field is not well-formed UTF-16, whose UTF-8 form would not compare as the
    // text does: the fields themselves are then compared.
    bool utf8Exact = true;
    // For the products page's sort: each product's creation date as a number that orders as the
    // date texts do; empty when some product's date is in none of dateKey's forms.
    std::vector<qint64> dateKeys;
    // The positions of the products from the newest creation date to the oldest (equal dates in
    // catalogue order); empty when dateKeys is.
    QList<qsizetype> newestFirst;

    // A date as the backend writes it ("2025-03-01\n18:00:00") as one number, "null" after every
    // such date; none for any other text or no date.
    static std::optional<qint64> dateKey(const std::optional<QString> &date);

    qsizetype size() const { return qsizetype(titleOf.size()); }
    static std::shared_ptr<const ProductSearchKeys> of(const QList<Product> &products);

    enum class Fields { NameOrCategory, CodeNameOrCategory };
    // The positions, in order, of the products (the list the keys were made of) whose lowered
    // category title or name, or code with CodeNameOrCategory, holds needle (itself lower case); a
    // field a product lacks holds nothing. With candidates (positions in order), only those are
    // tested.
    void matches(const QList<Product> &products, const QString &needle, Fields fields,
                 std::vector<qsizetype> &out, const std::vector<qsizetype> *candidates = nullptr) const;
};

// The catalogue's products as holders, pages and rows share them, with their search keys and
// newest-first order.
using ProductList = SharedList<Product, ProductSearchKeys>;
using ProductRows = SharedRows<Product, ProductSearchKeys>;
using ProductRecord = SharedRecord<Product, ProductSearchKeys>;

// The catalogue as read beside the decoding of its reply, off the user-interface thread.
using CatalogueReading = ListReading<ProductsModel, Product, ProductSearchKeys, &ProductsModel::products>;
