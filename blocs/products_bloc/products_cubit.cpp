#include "blocs/products_bloc/products_cubit.h"

#include "services/apis/products_api.h"
#include "src/app_globals.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

ProductsCubit::ProductsCubit(QObject *parent) : Cubit(parent) {}

QCoro::Task<> ProductsCubit::fetchProducts()
{
    QPointer<ProductsCubit> self(this);
    const ServiceResult reply = co_await ProductsApi().fetchProducts();
    if (!self)
        co_return;
    if (reply.isNone() || reply.containsError()) {
        emitState(ProductsFailure{u"تحقق من الإنترنت"_s});
        co_return;
    }
    if (reply.successIsFalse()) {
        emitState(ProductsFailure{reply.message()});
        co_return;
    }
    AppGlobals::productsModel = ProductsModel::fromJson(reply.json());
    emitState(ProductsInitial{});
}
