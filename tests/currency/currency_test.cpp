#include "components/cashier_screen/cashier_currency_picker.h"
#include "models/currency_api_model.h"
#include "models/json_rules.h"
#include "tests/support/json_patch.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A rates table with every key the reader asks for.
Json fullRates()
{
    // Built anew on each call, so a test may erase or overwrite keys without touching another
    // test's table.
    Json rates = Json::object();
    for (const std::string_view key : CurrencyModel::rateKeys())
        rates[std::string(key)] = 0.5;
    return rates;
}

QString what(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

class TestCurrency : public QObject
{
    Q_OBJECT
private slots:
    void tableHoldsIsoCodesAndSymbols()
    {
        const auto &table = allCurrencies();
        QCOMPARE(table.size(), 88);
        static const QRegularExpression isoCode(u"^[A-Z]{3}$"_s);
        // Rows are counted from 1 here, as in the data rows below, hence the + 1. EUR stands on
        // five rows, so a code alone does not identify a row.
        QList<int> euroRows;
        for (qsizetype i = 0; i < table.size(); ++i) {
            QVERIFY2(isoCode.match(table[i].code).hasMatch(), qPrintable(table[i].code));
            QVERIFY(!table[i].symbol.isEmpty());
            if (table[i].code == u"EUR"_s)
                euroRows.append(int(i) + 1);
        }
        // The parentheses keep the commas of the braced list from splitting the macro's arguments.
        QCOMPARE(euroRows, (QList<int> {25, 57, 62, 63, 64}));
    }

    void tableRowsHoldTheirCodeAndSymbol_data()
    {
        QTest::addColumn<int>("row"); // counted from 1
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("Egyptian pound first") << 1 << u"EGP"_s << u"\u062C.\u0645"_s;
        QTest::newRow("dirham") << 2 << u"AED"_s << u"\u062F.\u0625"_s;
        QTest::newRow("shekel") << 13 << u"ILS"_s << u"\u20AA"_s;
        QTest::newRow("ouguiya") << 22 << u"MRU"_s << u"\u0623.\u0645.\u0623"_s;
        QTest::newRow("dollar") << 23 << u"USD"_s << u"$"_s;
        QTest::newRow("yen") << 26 << u"JPY"_s << u"\u00A5"_s;
        QTest::newRow("yuan shares the yen sign") << 27 << u"CNY"_s << u"\u00A5"_s;
        QTest::newRow("rial sign") << 48 << u"IRR"_s << u"\uFDFC"_s;
        QTest::newRow("afghani") << 49 << u"AFN"_s << u"\u060B"_s;
        QTest::newRow("zloty") << 52 << u"PLN"_s << u"z\u0142"_s;
        QTest::newRow("koruna") << 53 << u"CZK"_s << u"K\u010D"_s;
        QTest::newRow("dinar in Cyrillic") << 58 << u"RSD"_s << u"\u0434\u0438\u043D"_s;
        QTest::newRow("lek") << 61 << u"ALL"_s << u"L"_s;
        QTest::newRow("peso uruguayo") << 71 << u"UYU"_s << u"$U"_s;
        QTest::newRow("rupee of Seychelles") << 87 << u"SCR"_s << u"\u20A8"_s;
        QTest::newRow("ariary last") << 88 << u"MGA"_s << u"Ar"_s;
    }
    void tableRowsHoldTheirCodeAndSymbol()
    {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        // Row 1 is index 0: "dollar" on row 23 reads index 22.
        const CurrencyData &data = allCurrencies().at(row - 1);
        QCOMPARE(data.code, code);
        QCOMPARE(data.symbol, symbol);
    }

    void currencyFoundBySymbol_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("code"); // empty: no row
        QTest::newRow("Egyptian pound") << u"\u062C.\u0645"_s << u"EGP"_s;
        QTest::newRow("dirham") << u"\u062F.\u0625"_s << u"AED"_s;
        QTest::newRow("dollar is USD") << u"$"_s << u"USD"_s;
        QTest::newRow("euro") << u"\u20AC"_s << u"EUR"_s;
        // JPY (row 26) and CNY (row 27) share this sign, and the lookup has to give the earlier
        // one. Swapping such rows in the table would change the answer.
        QTest::newRow("yen sign is JPY") << u"\u00A5"_s << u"JPY"_s;
        QTest::newRow("kr is SEK") << u"kr"_s << u"SEK"_s;
        QTest::newRow("rupee sign is PKR") << u"\u20A8"_s << u"PKR"_s;
        QTest::newRow("L is ALL") << u"L"_s << u"ALL"_s;
        QTest::newRow("code instead of symbol") << u"EGP"_s << QString();
        // Together with the next two rows this pins an exact match: the symbol is neither trimmed
        // nor compared without case, and an empty symbol finds nothing.
        QTest::newRow("trailing space") << u"\u062C.\u0645 "_s << QString();
        QTest::newRow("other case") << u"KR"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void currencyFoundBySymbol()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, code);
        const auto row = currencyBySymbol(symbol);
        // No row found compares as an empty code. A found row cannot be mistaken for that, since
        // tableHoldsIsoCodesAndSymbols() requires three letters in every code.
        QCOMPARE(row ? row->code : QString(), code);
    }

    void rateReadAsNumberOrRefused_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("reads");
        // Has no meaning where reads is false; those rows expect an exception and hold 0.0 as
        // filler.
        QTest::addColumn<double>("value");
        QTest::newRow("more than three decimals") << u"1.23456"_s << true << 1.235;
        QTest::newRow("numeric text") << uR"("3.5")"_s << true << 3.5;
        QTest::newRow("integer") << u"2"_s << true << 2.0;
        QTest::newRow("too small for three decimals") << u"0.0004"_s << true << 0.0;
        // Rounding is to three decimals: 0.0005 is 0.5 thousandths and goes up to 0.001, while
        // 0.0004 above goes down to 0.
        QTest::newRow("half on the stored value") << u"0.0005"_s << true << 0.001;
        // QCOMPARE allows doubles a relative difference of about 1e-12, here some 0.00012. The
        // unrounded value is 0.00035 away from the expected one, so missing rounding would still
        // be caught.
        QTest::newRow("large") << u"123456789.98765"_s << true << 123456789.988;
        QTest::newRow("boolean") << u"true"_s << false << 0.0;
        QTest::newRow("null") << u"null"_s << false << 0.0;
        QTest::newRow("word") << uR"("abc")"_s << false << 0.0;
        QTest::newRow("list") << u"[1]"_s << false << 0.0;
    }
    void rateReadAsNumberOrRefused()
    {
        QFETCH(QString, json);
        QFETCH(bool, reads);
        QFETCH(double, value);
        if (reads)
            QCOMPARE(CurrencyModel::toDouble(parsed(json)), value);
        else
            QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, CurrencyModel::toDouble(parsed(json)));
    }

    void ratesTableReadsItsKeysOnly()
    {
        QCOMPARE(CurrencyModel::rateKeys().size(), 338);
        CurrencyModel::fromJson(fullRates());

        Json rates = fullRates();
        rates["egp"] = "3.5";
        rates["extra"] = true; // keys outside the list are not read
        CurrencyModel::fromJson(rates);

        // The same value that passed under "extra" must be refused here, because "usd" is one of
        // the keys read.
        rates["usd"] = true;
        QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, CurrencyModel::fromJson(rates));
    }

    // The keys are read in order, so the first missing one names the failure.
    void ratesTableFailsAtTheMissingKey()
    {
        Json rates = fullRates();
        rates.erase("zwl");
        try {
            CurrencyModel::fromJson(rates);
            QFAIL("a table without zwl read");
        } catch (const JsonRules::FormatError &e) {
            // The quotes are part of the search, so the message has to name the whole key.
            QVERIFY2(what(e).contains(u"\"zwl\""_s), e.what());
        }
        // "zwl" is still absent, so two keys are missing now. The error must name "aave", which
        // shows that it is read before "zwl".
        rates.erase("aave");
        try {
            CurrencyModel::fromJson(rates);
            QFAIL("a table without aave read");
        } catch (const JsonRules::FormatError &e) {
            QVERIFY2(what(e).contains(u"\"aave\""_s), e.what());
        }
    }

    void ratesReplyReadsOrFails_data()
    {
        QTest::addColumn<QString>("base");
        // A JSON pointer to the place in the body that value, itself JSON text, replaces;
        // absentKey stands for a key that is not there.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<ReadOutcome>("outcome");
        using enum ReadOutcome;
        QTest::newRow("complete") << u"EGP"_s << u"/date"_s << uR"("2025-03-01")"_s << Value;
        QTest::newRow("base table null") << u"EGP"_s << u"/egp"_s << u"null"_s << Value;
        QTest::newRow("no base table") << u"EGP"_s << u"/egp"_s << absentKey << Value;
        QTest::newRow("base table list") << u"EGP"_s << u"/egp"_s << u"[]"_s << Type;
        QTest::newRow("bad rate in base table") << u"egp"_s << u"/egp/usd"_s << u"false"_s << Format;
        // Base "EGP" is looked up as "egp", so a list under "/EGP" does no harm, while the same
        // list under "/egp" fails with Type.
        QTest::newRow("only the lower-case key is read") << u"EGP"_s << u"/EGP"_s << u"[]"_s << Value;
        // The body has no "aed" table, which is accepted as in "no base table", and the bad rate
        // under "egp" goes unnoticed.
        QTest::newRow("other currency's table not read") << u"AED"_s << u"/egp/usd"_s << u"false"_s << Value;
        QTest::newRow("date number") << u"EGP"_s << u"/date"_s << u"5"_s << Type;
        QTest::newRow("date absent") << u"EGP"_s << u"/date"_s << absentKey << Value;
    }
    void ratesReplyReadsOrFails()
    {
        QFETCH(QString, base);
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(ReadOutcome, outcome);
        Json body = Json::object();
        body["date"] = "2025-03-01";
        body["egp"] = fullRates();
        // The patch goes on last, over a body that reads without error, so the outcome depends on
        // that one change.
        body = patched(body, pointer, value);
        verifyReading([&] { return CurrencyApiModel::fromJson(base, body); }, outcome);
    }
};

// No test here needs a window, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestCurrency)
#include "currency_test.moc"
