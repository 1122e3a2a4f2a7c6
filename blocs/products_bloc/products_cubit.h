#pragma once

#include "blocs/state_holder.h"
#include "models/products_model.h"

#include <QCoroTask>
#include <QString>

struct ProductsInitial {};
struct ProductsLoading {};
struct ProductsLoaded {};
struct ProductsSuccess { QString message; bool closeDialog = false; };
struct ProductsFailure { QString message; };

// The catalogue; its fetch replaces AppGlobals::productsModel.
class ProductsCubit
    : public Cubit<ProductsInitial, ProductsLoading, ProductsLoaded, ProductsSuccess, ProductsFailure>
{
    Q_OBJECT
public:
    explicit ProductsCubit(QObject *parent = nullptr);

    // Completes once the reply has been handled.
    QCoro::Task<> fetchProducts();
};
