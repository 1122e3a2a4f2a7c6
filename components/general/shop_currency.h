#pragma once

#include <QString>

// The signed-in shop's currency symbol as stored, or "ج.م" when there is no shop record or its
// symbol is empty after trimming.
QString shopCurrency();
