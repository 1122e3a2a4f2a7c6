/*
 * Builds JSON replies: envelope opens the object, a caller may add keys, and fromEnvelope closes
 * it and takes the bytes.
 */
#include "backend/http/reply.h"

namespace backend {

JsonWriter Reply::envelope(bool success, const QString &message)
{
    JsonWriter w;
    w.beginObject();
    w.key("success").boolean(success);
    w.key("message").text(message);
    return w;
}

Reply Reply::fromEnvelope(JsonWriter &writer)
{
    writer.endObject();
    Reply r;
    r.body = writer.take();
    return r;
}

Reply Reply::ok(const QString &message)
{
    JsonWriter w = envelope(true, message);
    return fromEnvelope(w);
}

Reply Reply::refusal(const Refusal &refusal)
{
    JsonWriter w = envelope(false, refusal.message);
    Reply r = fromEnvelope(w);
    // fromEnvelope leaves the defaults, 200 and not refused, so both are set after it.
    r.status = refusal.status;
    r.refused = true;
    return r;
}

} // namespace backend
