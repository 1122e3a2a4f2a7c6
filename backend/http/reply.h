#pragma once

#include "backend/json_writer.h"

#include <QByteArray>
#include <QString>

namespace backend {

// A request the server turns down: the Arabic text the user sees and the HTTP status that fits it
// where the client's status rule still lets it read the message.
struct Refusal
{
    int status = 400;
    QString message;
};

struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool refused = false;

    // Starts the envelope: {"success":..,"message":.. and the caller adds its data keys.
    static JsonWriter envelope(bool success, const QString &message);
    static Reply fromEnvelope(JsonWriter &writer);
    static Reply ok(const QString &message);
    static Reply refusal(const Refusal &refusal);
    static Reply refusal(int status, const QString &message) { return refusal(Refusal {status, message}); }
};

} // namespace backend
