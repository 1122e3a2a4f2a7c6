#pragma once

#include "models/products_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The catalogue endpoints. Stateless: create one for each call.
class ProductsApi
{
public:
    QCoro::Task<ServiceResult> fetchProducts() const;
    // The same request, with the reply decoded and read into a CatalogueReading on a worker
    // thread (ServiceResult::records); the decoded reply then holds its "success" and "message"
    // and may leave out the lists.
    QCoro::Task<ServiceResult> fetchCatalogue() const;
    // Throws RequestError when the request cannot be built or sent (an unset name, code or
    // category included); only a reply that cannot be decoded gives a failure text.
    QCoro::Task<ServiceResult> addProduct(const Product &product) const;
    // An unset name or category, like any other failure, gives the plain "error".
    QCoro::Task<ServiceResult> updateProduct(const Product &product) const;
    QCoro::Task<ServiceResult> addCategory(const QString &title) const;
    // Throws RequestError when the request cannot be sent, as addProduct.
    QCoro::Task<ServiceResult> addProductBulk(const QList<Product> &products) const;
    QCoro::Task<ServiceResult> deleteProduct(const QList<qint64> &productIds) const;
};
