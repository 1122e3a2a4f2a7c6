#include "models/products_model.h"

#include "models/json_rules.h"

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {

// Date and time shown on two lines.
QString twoLineDate(const Json &json, std::string_view key)
{
    QString text = textForm(json, key);
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text.replace(space, 1, u"\n"_s);
    return text;
}

Json numberOrNullText(const std::optional<double> &value)
{
    return JsonRules::toJson(value ? numberText(*value) : u"null"_s);
}

} // namespace

ProductHistroyModel ProductHistroyModel::fromJson(const Json &json)
{
    requireObject(json, "a history line");
    ProductHistroyModel line;
    line.transactionType = textForm(json, "transaction_type");
    line.transactionDateCreated = optionalText(json, "transaction_dateCreated");
    optionalText(json, "transaction_dateModified"); // checked, not kept
    line.itemQuantity = textForm(json, "item_quantity");
    line.itemTotalPrice = textForm(json, "item_totalPrice");
    return line;
}

QString ProductHistroyModel::typeAR() const
{
    if (transactionType == u"sale"_s)
        return u"مبيعات"_s;
    if (transactionType == u"inventory_return"_s)
        return u"مرتجع مشتريات"_s;
    if (transactionType == u"sale_return"_s)
        return u"مرتجع مبيعات"_s;
    if (transactionType == u"inventory"_s)
        return u"مشتريات"_s;
    if (transactionType == u"expense"_s)
        return u"مصروفات"_s;
    if (transactionType == u"cashout"_s)
        return u"سحب"_s;
    return u"إيداع"_s;
}

CategoryModel CategoryModel::fromJson(const Json &json)
{
    requireObject(json, "a category");
    CategoryModel category;
    category.categoryTitle = optionalText(json, "category_title");
    category.categoryType = optionalText(json, "category_type");
    return category;
}

Product Product::fromJson(const Json &json)
{
    requireObject(json, "a product");
    Product p;
    p.productId = optionalInt(json, "product_id");
    p.productName = optionalText(json, "product_name");
    p.productCode = optionalText(json, "product_code");
    p.productCost = requiredReal(json, "product_cost");
    p.productPrice = requiredReal(json, "product_price");
    p.productQuota = optionalInt(json, "product_quota");
    p.productSales = optionalInt(json, "product_sales");
    p.productCategory = optionalText(json, "product_category");
    p.productRevenue = requiredReal(json, "product_revenue");
    p.productProfit = requiredReal(json, "product_profit");
    p.productDateCreated = twoLineDate(json, "product_dateCreated");
    p.productDateModified = twoLineDate(json, "product_dateModified");
    p.history = optionalList<ProductHistroyModel>(json, "history");
    return p;
}

Json Product::addJson() const
{
    Json json = Json::object();
    json["product_name"] = textOrNull(productName);
    json["product_code"] = textOrNull(productCode);
    json["product_cost"] = numberOrNullText(productCost);
    json["product_price"] = numberOrNullText(productPrice);
    json["product_category"] = textOrNull(productCategory);
    json["product_quota"] = JsonRules::toJson(productQuota ? QString::number(*productQuota) : u"null"_s);
    return json;
}

Json Product::updateJson() const
{
    Json json = Json::object();
    json["product_id"] = JsonRules::toJson(productId ? QString::number(*productId) : u"null"_s);
    json["product_name"] = textOrNull(productName);
    json["product_cost"] = numberOrNullText(productCost);
    json["product_price"] = numberOrNullText(productPrice);
    json["product_category"] = textOrNull(productCategory);
    json["product_code"] = JsonRules::toJson(productCode.value_or(u"null"_s));
    return json;
}

ProductsModel ProductsModel::fromJson(const Json &json)
{
    requireObject(json, "the catalogue reply");
    optionalBool(json, "success");
    optionalText(json, "message");
    ProductsModel model;
    model.products = optionalList<Product>(json, "products");
    model.categories = optionalList<CategoryModel>(json, "categories").value_or(QList<CategoryModel>());
    return model;
}
