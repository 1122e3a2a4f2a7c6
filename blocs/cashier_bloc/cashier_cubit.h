#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"

struct CashierInitial {};

// The till: search, cart and checkout.
class CashierCubit : public Cubit<CashierInitial>
{
    Q_OBJECT
public:
    explicit CashierCubit(QObject *parent = nullptr) : Cubit(parent) {}

    TextField cashAmount{QStringLiteral("0")};
    TextField bankAmount{QStringLiteral("0")};
};
