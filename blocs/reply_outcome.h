#pragma once

#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

// How a holder judges a backend call's result. Each holder names its own rule; the defaults are
// the common one: any failure text or no reply shows the holder's fallback, a reply whose
// "success" is false is refused with its "message", any other reply is accepted.
struct ReplyRule
{
    // Which failure texts the holder takes for its failure: all of them, or plain "error" only
    // (another failure text is then told apart as otherFailure).
    enum Failures : quint8 { anyFailure, plainErrorOnly };
    // What such a failure shows; no reply at all always shows the fallback.
    enum Shows : quint8 { fallbackText, failureText };
    // Which replies are refused: "success" false only; all but "success" true; or "success" true is
    // accepted, false refused and any other value (or none) leaves the reply undecided.
    enum Success : quint8 { falseRefuses, onlyTrueAccepts, booleanDecides };
    // The "message" as sent (empty unless a text); the fallback for a refusal with an empty one;
    // or a message that must be a text, else the reply counts as failed with the fallback.
    enum Message : quint8 { messageAsSent, messageOrFallback, messageRequired };

    Failures failures = anyFailure;
    Shows shows = fallbackText;
    Success success = falseRefuses;
    Message message = messageAsSent;
};

struct ReplyOutcome
{
    enum Kind : quint8 { failed, otherFailure, refused, accepted, undecided };

    Kind kind;
    // What a failure or a refusal shows; an accepted reply's "message".
    QString text;

    bool isAccepted() const { return kind == accepted; }

    static ReplyOutcome of(const ServiceResult &reply, const ReplyRule &rule, const QString &fallback);
};

// The call's reply; a call that throws (a token that cannot be read: no request went out) gives no
// reply.
QCoro::Task<ServiceResult> orNone(QCoro::Task<ServiceResult> call);
