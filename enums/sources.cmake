# enums/: the operation types and permission keys, in pos_core.
list(APPEND POS_CORE_SOURCES
  enums/operation_type_enum.h
  enums/permissions_enum.cpp
  enums/permissions_enum.h
  enums/transaction_kinds.cpp
  enums/transaction_kinds.h
)
