# enums/: the operation types, permission keys, transaction kinds and client statuses, in pos_core.
list(APPEND POS_CORE_SOURCES
  enums/client_status.cpp
  enums/client_status.h
  enums/operation_type_enum.h
  enums/permissions_enum.cpp
  enums/permissions_enum.h
  enums/transaction_kinds.cpp
  enums/transaction_kinds.h
)
