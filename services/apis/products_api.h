#pragma once

#include "models/products_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The catalogue as fetchCatalogue reads it on a worker thread: the reading, and the positions of
// its products from the newest creation date to the oldest (equal dates in catalogue order), null
// when some date is not in the form the search keys read as a number.
struct FetchedCatalogue
{
    CatalogueReading reading;
    std::shared_ptr<const std::vector<qsizetype>> newestFirst;
};

// The catalogue endpoints. Stateless: create one for each call.
class ProductsApi
{
public:
    QCoro::Task<ServiceResult> fetchProducts() const;
    // The same request, with the reply decoded and read into a FetchedCatalogue on a worker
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
