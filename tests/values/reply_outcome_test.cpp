/*
 * Checks how ReplyOutcome::of turns a service reply into an outcome kind and a text under six
 * different rules. Qt Test calls judge() once for each row that judge_data() adds; it applies the
 * rules in turn, flattens each outcome to one string and compares that with the expected string at
 * the same index. The rule table and the list in each row are tied by position alone, so a rule
 * added, removed or moved needs the same change in each row.
 */
#include "blocs/reply_outcome.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(ServiceResult)

namespace {

// The rules the holders name, in the order of the expected outcomes of each row below.
struct NamedRule
{
    // Put before the outcome in the failure message, since one data row covers all six rules.
    const char *name;
    ReplyRule rule;
};
// Empty braces leave the members of ReplyRule at their defaults; the other entries name just the
// members they set.
const NamedRule rules[] = {
    {"common", {}},
    {"failure text", {.shows = ReplyRule::failureText}},
    {"plain error only", {.failures = ReplyRule::plainErrorOnly}},
    {"boolean decides", {.success = ReplyRule::booleanDecides}},
    {"till",
     {.shows = ReplyRule::failureText,
      .success = ReplyRule::onlyTrueAccepts,
      .message = ReplyRule::messageOrFallback}},
    {"sign-in", {.success = ReplyRule::onlyTrueAccepts, .message = ReplyRule::messageRequired}},
};

// An empty text still leaves the space, so a refusal without a message reads "refused " and the
// rows below must keep that trailing space.
QString described(const ReplyOutcome &outcome)
{
    // Indexed by the value of outcome.kind, so the words must follow the order of the enumerators;
    // a kind without a word here would be read past the end.
    static const char *const kinds[] = {"failed", "otherFailure", "refused", "accepted", "undecided"};
    return QString::fromLatin1(kinds[outcome.kind]) + u' ' + outcome.text;
}

} // namespace

// Each holder's rule against each kind of reply: no reply, the frame's failure texts, and decoded
// replies with "success" true, false, absent or of another kind, a "message" absent or not a text,
// and a reply that is no object. "F" is the holder's fallback text.
class ReplyOutcomeTest : public QObject
{
    Q_OBJECT
private slots:
    void judge_data()
    {
        QTest::addColumn<ServiceResult>("reply");
        QTest::addColumn<QStringList>("outcomes");
        const auto value = [](const char *json) {
            return ServiceResult::value(Json::parse(json));
        };
        QTest::newRow("no reply") << ServiceResult::none()
                                  << QStringList {u"failed F"_s, u"failed F"_s, u"failed F"_s,
                                                  u"failed F"_s, u"failed F"_s, u"failed F"_s};
        QTest::newRow("error") << ServiceResult::failure(u"error"_s)
                               << QStringList {u"failed F"_s, u"failed error"_s, u"failed F"_s,
                                               u"failed F"_s, u"failed error"_s, u"failed F"_s};
        // Under "plain error only" the bare "error" above stays failed with the fallback, while a
        // text that goes on after that word becomes otherFailure and keeps its own wording.
        QTest::newRow("error: status")
            << ServiceResult::failure(u"error: 409"_s)
            << QStringList {u"failed F"_s, u"failed error: 409"_s, u"otherFailure error: 409"_s,
                            u"failed F"_s, u"failed error: 409"_s, u"failed F"_s};
        QTest::newRow("error description")
            << ServiceResult::failure(u"error timeout"_s)
            << QStringList {u"failed F"_s, u"failed error timeout"_s, u"otherFailure error timeout"_s,
                            u"failed F"_s, u"failed error timeout"_s, u"failed F"_s};
        QTest::newRow("success") << value(R"({"success": true, "message": "تم"})")
                                 << QStringList {u"accepted تم"_s, u"accepted تم"_s, u"accepted تم"_s,
                                                 u"accepted تم"_s, u"accepted تم"_s, u"accepted تم"_s};
        QTest::newRow("success false")
            << value(R"({"success": false, "message": "مرفوض"})")
            << QStringList {u"refused مرفوض"_s, u"refused مرفوض"_s, u"refused مرفوض"_s,
                            u"refused مرفوض"_s, u"refused مرفوض"_s, u"refused مرفوض"_s};
        // With no message, four rules leave the text empty, "till" puts in the fallback, and
        // "sign-in" turns the refusal itself into a failure.
        QTest::newRow("success false, no message")
            << value(R"({"success": false})") << QStringList {u"refused "_s, u"refused "_s,  u"refused "_s,
                                                              u"refused "_s, u"refused F"_s, u"failed F"_s};
        QTest::newRow("no success") << value(R"({"message": "m"})")
                                    << QStringList {u"accepted m"_s,  u"accepted m"_s, u"accepted m"_s,
                                                    u"undecided m"_s, u"refused m"_s,  u"refused m"_s};
        // The text "false" is not taken for the boolean: the outcomes equal those of an absent
        // "success".
        QTest::newRow("success a text") << value(R"({"success": "false", "message": "m"})")
                                        << QStringList {u"accepted m"_s,  u"accepted m"_s, u"accepted m"_s,
                                                        u"undecided m"_s, u"refused m"_s,  u"refused m"_s};
        // The number counts as no message. "till" still leaves the text empty, because its
        // fallback fills in for a refusal and not for an acceptance; "sign-in" fails although
        // "success" is true.
        QTest::newRow("message not a text") << value(R"({"success": true, "message": 5})")
                                            << QStringList {u"accepted "_s, u"accepted "_s, u"accepted "_s,
                                                            u"accepted "_s, u"accepted "_s, u"failed F"_s};
        // The false inside the array decides nothing; the reply is judged as one that has neither
        // "success" nor "message".
        QTest::newRow("no object") << value(R"([false])")
                                   << QStringList {u"accepted "_s,  u"accepted "_s, u"accepted "_s,
                                                   u"undecided "_s, u"refused F"_s, u"failed F"_s};
    }
    void judge()
    {
        QFETCH(ServiceResult, reply);
        QFETCH(QStringList, outcomes);
        // A failing QCOMPARE returns at once, so the loop cannot index past the end of the rules.
        QCOMPARE(outcomes.size(), qsizetype(std::size(rules)));
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            const ReplyOutcome outcome = ReplyOutcome::of(reply, rules[i].rule, u"F"_s);
            QVERIFY2(described(outcome) == outcomes.at(i),
                     qPrintable(QString::fromLatin1(rules[i].name) + u": "_s + described(outcome)));
            // Guards above all the undecided kind, which must not pass as accepted.
            QCOMPARE(outcome.isAccepted(), outcome.kind == ReplyOutcome::accepted);
        }
    }
};

QTEST_GUILESS_MAIN(ReplyOutcomeTest)
#include "reply_outcome_test.moc"
