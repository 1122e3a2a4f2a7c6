/*
 * Checks how JsonRules writes numbers and JSON values as text and how it reads typed fields out of
 * a reply. Most tests are tables, with a _data function filling the rows that the function of the
 * same name fetches one by one. Number text is also compared with std::to_chars over a large
 * generated set, since a few rows cannot cover the edges of a conversion. The field rules share
 * one table, in which a rule's name selects the function to call and an Outcome tells whether a
 * value or one of two exceptions is due.
 */
#include "models/json_rules.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

namespace {
// What reading a field leads to: a value, a FormatError or a TypeError. In the table the required
// rules fail with Format and the optional ones with Type.
enum class Outcome { Value, Format, Type };
}
Q_DECLARE_METATYPE(Outcome)

class TestJsonRules : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix where the notation changes: 1e-6 and 1e20 are written out, 1e-7 and 1e21 take
    // an exponent. A whole number gets ".0" when written out, but not in exponent form.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 250.0 << u"250.0"_s;
        QTest::newRow("fraction") << 12.5 << u"12.5"_s;
        QTest::newRow("zero") << 0.0 << u"0.0"_s;
        // -0.0 equals 0.0 in a comparison, so only the text can show that the sign was kept.
        QTest::newRow("negative zero") << -0.0 << u"-0.0"_s;
        QTest::newRow("negative") << -3.25 << u"-3.25"_s;
        QTest::newRow("shortest") << 0.1 << u"0.1"_s;
        QTest::newRow("sum not exact") << 0.1 + 0.2 << u"0.30000000000000004"_s;
        QTest::newRow("small fixed") << 1e-6 << u"0.000001"_s;
        QTest::newRow("small exponent") << 1e-7 << u"1e-7"_s;
        QTest::newRow("small exponent digits") << 1.5e-7 << u"1.5e-7"_s;
        QTest::newRow("large fixed") << 1e20 << u"100000000000000000000.0"_s;
        QTest::newRow("large exponent") << 1e21 << u"1e+21"_s;
        QTest::newRow("large exponent digits") << 1.25e22 << u"1.25e+22"_s;
        QTest::newRow("many digits") << 123456.789 << u"123456.789"_s;
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JsonRules::numberText(value), text);
        if (std::isfinite(value))
            QCOMPARE(*parseReal(text), value); // reads back to the same double
    }

    // Amounts with a few decimals take a shorter way to their digits: every text must keep the
    // digits and exponent of the general shortest conversion, around every edge of that way.
    void numberTextKeepsShortestDigits()
    {
        // Brings any notation to its significant digits and the exponent of the first one, so that
        // different layouts compare equal. "250.0" gives digits 2500 with the point after 3, so
        // exponent 2 and, without end zeros, "25"; "2.5e+02" gives the same pair. The sign is
        // skipped and so not compared.
        const auto digitsOf = [](const char *begin, const char *end) {
            std::string digits;
            int exp = 0;
            const char *p = begin;
            if (*p == '-')
                ++p;
            int point = -1; // digits before the point
            for (; p < end && *p != 'e'; ++p) {
                if (*p == '.')
                    point = int(digits.size());
                else
                    digits += *p;
            }
            // std::from_chars accepts a minus but no plus, so "e+21" is read from the 2 and "e-07"
            // from the minus.
            if (p < end)
                std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp);
            // Without a point, as in "1e+21", the point counts as standing after the last digit.
            if (point < 0)
                point = int(digits.size());
            // Zero has no significant digit to search for, so "0.0" and "0e+00" both get this
            // fixed pair.
            if (digits.find_first_not_of('0') == std::string::npos)
                return std::pair {std::string("0"), 0};
            const std::size_t first = digits.find_first_not_of('0');
            // Leading zeros lower the exponent: "0.00125" has the digits 000125, point 1 and first
            // 3, so 0 + 1 - 1 - 3 = -3, which is 1.25e-3.
            exp += point - 1 - int(first);
            digits.erase(0, first);
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
            return std::pair {digits, exp};
        };
        // Hand-picked values close to 0.001 and 1e12 from both sides, and some whose decimals have
        // no exact binary form, such as 2.675 and 1.005.
        std::vector<double> values {
            0.001, 0.0015, 0.0009999, 999999999999.999,   1e12,  1e12 - 0.001, 0.1 + 0.2, 2.675,
            1.005, 8.345,  1e-3 * 7,  4503599627370495.5, 0.125, 1e11 + 0.5};
        // A fixed seed gives the same numbers on each run, so a failure can be repeated.
        std::mt19937_64 rng(7);
        for (int i = 0; i < 200000; ++i) {
            // Runs through 0 to 4 decimals. With i = 7 it is 2: 12345.678 becomes 123.45678 in the
            // first value, and 123456 becomes -1234.56 in the second, negative because i is odd.
            const int decimals = i % 5;
            const double whole = double(rng() % 100000000000ULL);
            values.push_back((whole + double(rng() % 1000) / 1000.0) / std::pow(10.0, decimals));
            values.push_back(double(rng() % 1000000) / std::pow(10.0, decimals) * ((i & 1) ? -1 : 1));
            // Random bits reach magnitudes that the amounts above do not. Patterns that mean
            // infinity or NaN are left out, as they have no digits to compare.
            quint64 bits = rng();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any))
                values.push_back(any);
        }
        for (const double value : values) {
            // The longest shortest form of a double, such as -1.7976931348623157e+308, takes 24
            // characters, so 40 are enough.
            char general[40];
            // Without a precision std::to_chars writes the fewest digits that read back to the
            // same double. It adds no terminating zero, which is why the end pointer is kept.
            const char *end
                = std::to_chars(general, general + sizeof general, value, std::chars_format::scientific).ptr;
            const QByteArray text = JsonRules::numberText(value).toLatin1();
            const auto expected = digitsOf(general, end);
            const auto got = digitsOf(text.constData(), text.constData() + text.size());
            // The message shows the value with 17 significant digits, enough to identify the
            // double exactly.
            if (got != expected)
                QFAIL(qPrintable(
                    u"%1 gives %2, not the digits of %3"_s.arg(value, 0, 'g', 17)
                        .arg(QString::fromLatin1(text), QString::fromLatin1(general, end - general))));
        }
    }

    // The kind of a number must survive parsing and writing: 15.0 stays a real and 3 an integer.
    // Only the layout of a real may change, as 1e20 shows.
    void encode_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real keeps .0") << uR"({"a":15.0,"b":7.5})"_s << uR"({"a":15.0,"b":7.5})"_s;
        QTest::newRow("integers stay integers") << u"[3,-7,0]"_s << u"[3,-7,0]"_s;
        QTest::newRow("large real has no exponent") << u"[1e20]"_s << u"[100000000000000000000.0]"_s;
        QTest::newRow("small real") << u"[1e-7,0.000001]"_s << u"[1e-7,0.000001]"_s;
        // Sorted keys would come out as a, m, z, so this row fails if the order of insertion is
        // lost.
        QTest::newRow("key order kept")
            << uR"({"z":1,"a":null,"m":true})"_s << uR"({"z":1,"a":null,"m":true})"_s;
        // Quote, backslash and line break must be escaped again, while the Arabic letter is
        // written as itself.
        QTest::newRow("texts escaped") << QString::fromUtf8("{\"k\":\"a\\\"b\\\\ج\\n\"}")
                                       << QString::fromUtf8("{\"k\":\"a\\\"b\\\\ج\\n\"}");
        QTest::newRow("nested") << uR"([{"a":[1.5,{}]},[]])"_s << uR"([{"a":[1.5,{}]},[]])"_s;
    }
    void encode()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(JsonRules::encode(Json::parse(json.toStdString())), text);
    }
    // JSON has no notation for NaN or infinity. One is placed in a list and the other in an
    // object, so both kinds of container are covered.
    void encodeRejectsNonFinite()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, JsonRules::encode(Json::array({std::nan("")})));
        QVERIFY_THROWS_EXCEPTION(FormatError, JsonRules::encode(Json {{"k", HUGE_VAL}}));
    }

    // 0.125 is exact in binary, so it is a true half and goes up to 0.13, where rounding to even
    // would give 0.12. 1.005 is stored slightly below its half and therefore gives 1.00.
    void moneyText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 35.0 << u"35.00"_s;
        QTest::newRow("one decimal") << 12.5 << u"12.50"_s;
        QTest::newRow("half up on exact value") << 0.125 << u"0.13"_s;
        QTest::newRow("stored just below half") << 1.005 << u"1.00"_s;
        QTest::newRow("zero") << 0.0 << u"0.00"_s;
    }
    void moneyText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JsonRules::moneyText(value), text);
    }

    // An absent key and a null give the same text. A text stands without quotes when it is the
    // value itself, but keeps them inside a list or an object. Reals follow numberText(), so 12.50
    // becomes 12.5 and a nested -0.0 keeps its sign.
    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << u"{}"_s << u"null"_s;
        QTest::newRow("null") << uR"({"k":null})"_s << u"null"_s;
        QTest::newRow("text") << uR"({"k":"أحمد"})"_s << u"أحمد"_s;
        QTest::newRow("integer") << uR"({"k":42})"_s << u"42"_s;
        QTest::newRow("negative integer") << uR"({"k":-4})"_s << u"-4"_s;
        QTest::newRow("real whole") << uR"({"k":17.0})"_s << u"17.0"_s;
        QTest::newRow("real") << uR"({"k":12.50})"_s << u"12.5"_s;
        QTest::newRow("bool") << uR"({"k":true})"_s << u"true"_s;
        QTest::newRow("list") << uR"({"k":[1,"a",{"b":[]},{},2.5,null,[[-0.0]]]})"_s
                              << uR"([1,"a",{"b":[]},{},2.5,null,[[-0.0]]])"_s;
        QTest::newRow("object") << uR"({"k":{"x y":"é\u0001","z":{"w":[true]}}})"_s
                                << uR"({"x y":"é\u0001","z":{"w":[true]}})"_s;
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(JsonRules::textForm(Json::parse(json.toStdString()), "k"), text);
    }

    // A reply may nest lists deeper than the call stack reaches; its text form is still built.
    void textFormOfDeepNesting()
    {
        // Gives 1,000,000 brackets. One call per level would exhaust an ordinary stack, so the
        // text must be built without recursion.
        constexpr std::size_t depth = 500000;
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        const Json json = Json::parse(text);
        QCOMPARE(JsonRules::textForm(json), QString::fromLatin1(text));
    }

    // Each rule against the JSON kinds a reply may hold.
    void rules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("value"); // text form of what the rule gives; "none" when unset

        // Format and Type rows leave the value empty, since rules() does not look at it when an
        // exception is due.
        const auto row = [](const char *name, const char *rule, const char *json, Outcome o, const char *v) {
            QTest::newRow(name) << QString::fromLatin1(rule) << QString::fromUtf8(json) << o
                                << QString::fromLatin1(v);
        };
        // The real rule also takes numbers sent as text. The result is shown through numberText(),
        // hence "12.0" for the integer 12.
        row("real: number", "real", R"({"k":12.5})", Outcome::Value, "12.5");
        row("real: numeric text", "real", R"({"k":"12.50"})", Outcome::Value, "12.5");
        row("real: integer", "real", R"({"k":12})", Outcome::Value, "12.0");
        row("real: integer text", "real", R"({"k":"12"})", Outcome::Value, "12.0");
        row("real: absent", "real", R"({})", Outcome::Format, "");
        row("real: null", "real", R"({"k":null})", Outcome::Format, "");
        row("real: word", "real", R"({"k":"abc"})", Outcome::Format, "");
        row("real: empty text", "real", R"({"k":""})", Outcome::Format, "");
        row("real: bool", "real", R"({"k":true})", Outcome::Format, "");
        row("whole: integer", "whole", R"({"k":17})", Outcome::Value, "17");
        row("whole: text", "whole", R"({"k":"17"})", Outcome::Value, "17");
        // The kind decides, not the amount: 17.0 is refused although it has no fraction, while the
        // text "17" is accepted.
        row("whole: real", "whole", R"({"k":17.0})", Outcome::Format, "");
        row("whole: fraction text", "whole", R"({"k":"1.5"})", Outcome::Format, "");
        row("whole: absent", "whole", R"({})", Outcome::Format, "");
        row("whole: null", "whole", R"({"k":null})", Outcome::Format, "");
        row("text: text", "text", R"({"k":"x"})", Outcome::Value, "x");
        // An empty text is a value of its own and must not be confused with "none", which stands
        // for an absent key or a null.
        row("text: empty", "text", R"({"k":""})", Outcome::Value, "");
        row("text: absent", "text", R"({})", Outcome::Value, "none");
        row("text: null", "text", R"({"k":null})", Outcome::Value, "none");
        row("text: number", "text", R"({"k":3})", Outcome::Type, "");
        row("text: bool", "text", R"({"k":false})", Outcome::Type, "");
        row("int: integer", "int", R"({"k":5})", Outcome::Value, "5");
        row("int: absent", "int", R"({})", Outcome::Value, "none");
        row("int: null", "int", R"({"k":null})", Outcome::Value, "none");
        // Unlike the whole rule, the optional integer does not convert: the text "5" and the real
        // 5.0 are both of the wrong type.
        row("int: text", "int", R"({"k":"5"})", Outcome::Type, "");
        row("int: real", "int", R"({"k":5.0})", Outcome::Type, "");
        row("bool: true", "bool", R"({"k":true})", Outcome::Value, "true");
        row("bool: absent", "bool", R"({})", Outcome::Value, "none");
        row("bool: number", "bool", R"({"k":1})", Outcome::Type, "");
        row("object: not an object", "object", R"({"k":[1]})", Outcome::Type, "");
        row("object: null", "object", R"({"k":null})", Outcome::Value, "none");
        row("array: not an array", "array", R"({"k":"a,b"})", Outcome::Type, "");
        row("array: array", "array", R"({"k":[]})", Outcome::Value, "[]");
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, json);
        QFETCH(Outcome, outcome);
        QFETCH(QString, value);
        const Json obj = Json::parse(json.toStdString());
        // Kept as a lambda so that the rule runs inside the checking macro below, which has to see
        // the exception.
        const auto read = [&]() -> QString {
            // Works for anything that can be tested and dereferenced; f turns the held value into
            // text.
            const auto opt = [](const auto &o, auto f) {
                return o ? f(*o) : u"none"_s;
            };
            if (rule == u"real"_s)
                return JsonRules::numberText(requiredReal(obj, "k"));
            if (rule == u"whole"_s)
                return QString::number(requiredWhole(obj, "k"));
            if (rule == u"text"_s)
                return opt(optionalText(obj, "k"), [](const QString &s) { return s; });
            if (rule == u"int"_s)
                return opt(optionalInt(obj, "k"), [](qint64 v) { return QString::number(v); });
            if (rule == u"bool"_s)
                return opt(optionalBool(obj, "k"), [](bool b) { return b ? u"true"_s : u"false"_s; });
            if (rule == u"object"_s) {
                // The object and array rules give a pointer, null when the key is absent or holds
                // null.
                const Json *o = optionalObject(obj, "k");
                return o ? toQString(o->dump()) : u"none"_s;
            }
            // The last branch has no test of the name, so a new rule needs its own branch above or
            // it would be read as an array.
            const Json *a = optionalArray(obj, "k");
            return a ? toQString(a->dump()) : u"none"_s;
        };
        switch (outcome) {
        case Outcome::Value:
            QCOMPARE(read(), value);
            break;
        case Outcome::Format:
            QVERIFY_THROWS_EXCEPTION(FormatError, read());
            break;
        case Outcome::Type:
            QVERIFY_THROWS_EXCEPTION(TypeError, read());
            break;
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonRules)
#include "json_rules_test.moc"
