# blocs/: the state holders and what they are built from, all in pos_core.
list(APPEND POS_CORE_SOURCES
  blocs/app_bloc/app_cubit.cpp
  blocs/app_bloc/app_cubit.h
  blocs/auth_bloc/auth_cubit.cpp
  blocs/auth_bloc/auth_cubit.h
  blocs/cashier_bloc/cashier_cubit.cpp
  blocs/cashier_bloc/cashier_cubit.h
  blocs/clients_bloc/clients_cubit.cpp
  blocs/clients_bloc/clients_cubit.h
  blocs/employee_bloc/employees_cubit.cpp
  blocs/employee_bloc/employees_cubit.h
  blocs/products_bloc/products_cubit.cpp
  blocs/products_bloc/products_cubit.h
  blocs/provider.cpp
  blocs/provider.h
  blocs/reports_bloc/reports_cubit.cpp
  blocs/reports_bloc/reports_cubit.h
  blocs/state_holder.h
  blocs/text_field.h
  blocs/time_limit.h
  blocs/transactions_bloc/date_range.cpp
  blocs/transactions_bloc/date_range.h
  blocs/transactions_bloc/transactions_cubit.cpp
  blocs/transactions_bloc/transactions_cubit.h
  blocs/treasury_bloc/treasury_cubit.cpp
  blocs/treasury_bloc/treasury_cubit.h
)
