# models/: the records and their reading rules, all in pos_core.
list(APPEND POS_CORE_SOURCES
  models/app_clock.cpp
  models/app_clock.h
  models/clients_model.cpp
  models/clients_model.h
  models/configs_model.cpp
  models/configs_model.h
  models/currency_api_model.cpp
  models/currency_api_model.h
  models/fast_reading.cpp
  models/fast_reading.h
  models/json_rules.cpp
  models/json_rules.h
  models/products_model.cpp
  models/products_model.h
  models/reports_model.cpp
  models/reports_model.h
  models/transactions_model.cpp
  models/transactions_model.h
  models/treasury_model.cpp
  models/treasury_model.h
  models/users_model.cpp
  models/users_model.h
  models/vendors_model.cpp
  models/vendors_model.h
)
