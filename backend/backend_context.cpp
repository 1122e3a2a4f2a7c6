/*
 * Passes a request field's raw value through the shared input rules.
 */
#include "backend/backend_context.h"

#include "backend/endpoints/input_rules.h"

namespace backend {

QString Call::field(const QString &name) const
{
    return InputRules::field(fields.value(name));
}

} // namespace backend
