/*
 * Turns a backend result into a kind and a text under the caller's rule. The checks run in a fixed
 * order: no reply, failure text, required message, then the "success" field, so a reply without
 * its required text message fails even when its success is true.
 */
#include "blocs/reply_outcome.h"

#include <exception>
#include <utility>

using namespace Qt::Literals::StringLiterals;

ReplyOutcome ReplyOutcome::of(const ServiceResult &reply, const ReplyRule &rule, const QString &fallback)
{
    if (reply.isNone())
        return {failed, fallback};
    if (reply.isFailure()) {
        if (rule.failures == ReplyRule::plainErrorOnly && !reply.equalsError())
            return {otherFailure, reply.failureText()};
        return {failed, rule.shows == ReplyRule::failureText ? reply.failureText() : fallback};
    }
    const Json &json = reply.json();
    const auto message = json.is_object() ? json.find("message") : json.end();
    const bool textMessage = message != json.end() && message->is_string();
    if (rule.message == ReplyRule::messageRequired && !textMessage)
        return {failed, fallback};
    const QString text = reply.message();
    const auto success = json.is_object() ? json.find("success") : json.end();
    const bool boolean = success != json.end() && success->is_boolean();
    bool accept = true;
    switch (rule.success) {
    case ReplyRule::falseRefuses:
        accept = !reply.successIsFalse();
        break;
    case ReplyRule::onlyTrueAccepts:
        accept = boolean && success->get<bool>();
        break;
    case ReplyRule::booleanDecides:
        // Only a JSON boolean decides here: a "success" of 1 or "true" leaves the reply undecided,
        // as a missing one does.
        if (!boolean)
            return {undecided, text};
        accept = success->get<bool>();
        break;
    }
    if (accept)
        return {accepted, text};
    return {refused, rule.message == ReplyRule::messageOrFallback && text.isEmpty() ? fallback : text};
}

// Only exceptions derived from std::exception become an empty result; others still reach the
// caller, as does a reply that reports failure.
QCoro::Task<ServiceResult> orNone(QCoro::Task<ServiceResult> call)
{
    try {
        co_return co_await std::move(call);
    } catch (const std::exception &) {
        co_return ServiceResult::none();
    }
}
