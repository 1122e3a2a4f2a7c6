/*
 * Turns catalogue operations into requests: a method names an endpoint and, where there is
 * something to send, passes a body builder to RequestFrame::send, which gives the ServiceResult.
 * Builders run inside send, possibly after a wait for the token, so they capture copies and not
 * references to the caller's arguments. Adding and updating go out as form fields, deletion as a
 * JSON body.
 */
#include "services/apis/products_api.h"

#include "models/json_rules.h"
#include "services/apis/request_frame.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A product's JSON form as form fields: every value must be a text, so an unset one throws.
FormFields textFields(const Json &object)
{
    FormFields fields;
    for (const auto &[key, value] : object.items()) {
        // A number, boolean or null selects nullopt, so the optional overload of add throws with
        // the key's name.
        fields.add(QString::fromStdString(key),
                   value.is_string() ? std::optional(JsonRules::toQString(value.get<std::string>()))
                                     : std::nullopt);
    }
    return fields;
}

} // namespace

QCoro::Task<ServiceResult> ProductsApi::fetchProducts() const
{
    return RequestFrame::send(EndpointId::ShowProducts);
}

QCoro::Task<ServiceResult> ProductsApi::fetchCatalogue() const
{
    RequestFrame::Call call {EndpointId::ShowProducts};
    call.records = RequestFrame::readerOf<CatalogueReading>();
    return RequestFrame::send(std::move(call));
}

QCoro::Task<ServiceResult> ProductsApi::addProduct(const Product &product) const
{
    return RequestFrame::send(EndpointId::AddProduct,
                              [product] { return RequestBody(textFields(product.addJson())); });
}

QCoro::Task<ServiceResult> ProductsApi::updateProduct(const Product &product) const
{
    return RequestFrame::send(EndpointId::UpdateProduct,
                              [product] { return RequestBody(textFields(product.updateJson())); });
}

QCoro::Task<ServiceResult> ProductsApi::addCategory(const QString &title) const
{
    return RequestFrame::send(EndpointId::AddCategory, [title] {
        return RequestBody(FormFields {{u"category_title"_s, title}, {u"category_type"_s, u"products"_s}});
    });
}

QCoro::Task<ServiceResult> ProductsApi::addProductBulk(const QList<Product> &products) const
{
    return RequestFrame::send(EndpointId::AddProductBulk, [products] {
        Json list = Json::array();
        for (const Product &product : products)
            list.push_back(product.addJson());
        // The whole list travels as JSON text in one form field; an empty list sends "[]".
        return RequestBody(FormFields {{u"products"_s, JsonRules::encode(list)}});
    });
}

QCoro::Task<ServiceResult> ProductsApi::deleteProduct(const QList<qint64> &productIds) const
{
    return RequestFrame::send(EndpointId::DeleteProduct, [productIds] {
        Json ids = Json::array();
        for (const qint64 id : productIds)
            ids.push_back(id);
        // Ids 3 and 7 give {"product_ids":[3,7]}; an empty list still sends the key with an empty
        // array.
        return RequestBody(JsonBody {Json {{"product_ids", std::move(ids)}}});
    });
}
