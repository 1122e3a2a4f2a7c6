/*
 * Checks how the shop record and the app configuration are read from JSON, and where the two
 * differ in strictness. A shop must have its id, while its name and currency may be missing and
 * then stay unset. A configuration can be read from an empty object, with defaults filling the
 * gaps. In both, a value of the wrong JSON kind in a field that is checked raises a
 * std::runtime_error instead of being replaced by a default.
 */
#include "models/configs_model.h"
#include "models/vendors_model.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestShopRecords : public QObject
{
    Q_OBJECT
private slots:
    // The id may be a number or a text, but it has to be there. Rows that succeed must leave out
    // gym_name and gym_currency or set them to null, because the test expects both to be unset
    // after every successful reading.
    void shopReadsOrFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::newRow("id only") << QByteArray(R"({"gym_id":1})") << false;
        QTest::newRow("id text") << QByteArray(R"({"gym_id":"1","gym_name":null})") << false;
        QTest::newRow("id missing") << QByteArray(R"({"gym_name":"Shop"})") << true;
        QTest::newRow("phone number") << QByteArray(R"({"gym_id":1,"gym_phone":100})") << true;
        QTest::newRow("status number") << QByteArray(R"({"gym_id":1,"gym_status":1})") << true;
        QTest::newRow("not an object") << QByteArray(R"([1])") << true;
    }
    void shopReadsOrFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const Json reply = Json::parse(json.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Vendors::fromJson(reply));
            return;
        }
        const Vendors v = Vendors::fromJson(reply);
        QVERIFY(!v.gymName);
        QVERIFY(!v.gymCurrency); // pages fall back to their own symbol
    }

    void shopFieldsRead()
    {
        // gym_lastModified is null here, which must not stop the other fields from being read.
        const Vendors v = Vendors::fromJson(Json {{"gym_id", 5},
                                                  {"gym_name", "Nile"},
                                                  {"gym_email", "n@x.eg"},
                                                  {"gym_phone", "0100"},
                                                  {"gym_address", "Cairo"},
                                                  {"gym_image", "https://x.eg/l.png"},
                                                  {"gym_lastModified", nullptr},
                                                  {"gym_status", "active"},
                                                  {"gym_country", "egypt"},
                                                  {"gym_currency", "$"},
                                                  {"gym_dateCreated", "2024-01-01"}});
        QCOMPARE(v.gymName, u"Nile"_s);
        QCOMPARE(v.gymEmail, u"n@x.eg"_s);
        QCOMPARE(v.gymPhone, u"0100"_s);
        QCOMPARE(v.gymAddress, u"Cairo"_s);
        QCOMPARE(v.gymImage, u"https://x.eg/l.png"_s);
        QCOMPARE(v.gymCountry, u"egypt"_s);
        QCOMPARE(v.gymCurrency, u"$"_s);
        QCOMPARE(v.gymDateCreated, u"2024-01-01"_s);
    }

    void configurationWithoutValuesTakesDefaults()
    {
        // Two replies that must give the same result: one with no keys, and one where the keys are
        // present but null.
        for (const char *text :
             {"{}",
              R"({"update_needed":null,"is_forced":null,"is_maintenance":null,"latest_version":null,)"
              R"("link":null,"new_features":null,"maintenance_message":null})"}) {
            // The flags fall back to false, version and link stay unset, the feature list is
            // empty, and only the maintenance message gets a text of its own.
            const ConfigsModel c = ConfigsModel::fromJson(Json::parse(text));
            QVERIFY(!c.updateNeeded);
            QVERIFY(!c.isForced);
            QVERIFY(!c.isMaintenance);
            QVERIFY(!c.latestVersion);
            QVERIFY(!c.link);
            QVERIFY(c.newFeatures.isEmpty());
            QCOMPARE(c.maintenanceMessage, ConfigsModel::defaultMaintenanceMessage());
        }
        // right(4) counts UTF-16 units: the space, two surrogates for U+1F6E0 and the variation
        // selector U+FE0F. toUcs4() joins the surrogate pair, so the four units become three code
        // points.
        const QList<uint> tail = ConfigsModel::defaultMaintenanceMessage().right(4).toUcs4();
        // The extra parentheses keep the commas of the braced list from being taken as macro
        // argument separators.
        QCOMPARE(tail, (QList<uint> {u' ', 0x1F6E0, 0xFE0F}));
        // The whole text, letter for letter.
        QCOMPARE(ConfigsModel::defaultMaintenanceMessage(),
                 u"التطبيق تحت الصيانة حالياً، سنعود قريباً"_s + u" \U0001F6E0\uFE0F"_s);
    }

    void configurationFieldsRead()
    {
        // success holds a text and is still accepted, so that key is not checked. Announcement may
        // be null, although a boolean there fails in the table below.
        const ConfigsModel c = ConfigsModel::fromJson(Json {{"success", "ignored"},
                                                            {"update_needed", true},
                                                            {"is_forced", true},
                                                            {"is_maintenance", false},
                                                            {"is_dismissable", false},
                                                            {"message", "m"},
                                                            {"announcement", nullptr},
                                                            {"maintenance_message", "back soon"},
                                                            {"latest_version", "1.2.0"},
                                                            {"link", "https://x.eg/setup.exe"},
                                                            {"new_features", {"a", "b"}}});
        // Two flags are true and one is false in the reply, so a reader that always returned the
        // default would be noticed.
        QVERIFY(c.updateNeeded);
        QVERIFY(c.isForced);
        QVERIFY(!c.isMaintenance);
        // A message that is sent replaces the default maintenance text.
        QCOMPARE(c.maintenanceMessage, u"back soon"_s);
        QCOMPARE(c.latestVersion, u"1.2.0"_s);
        QCOMPARE(c.link, u"https://x.eg/setup.exe"_s);
        QCOMPARE(c.newFeatures, (QStringList {u"a"_s, u"b"_s}));
    }

    // Flags must be JSON booleans, so neither 1 nor the text "true" will do. is_dismissable,
    // message and announcement are checked as well, although the tests above compare no field for
    // them.
    void configurationFailsOnBrokenRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("is_maintenance 1") << QByteArray(R"({"is_maintenance":1})");
        QTest::newRow("update_needed text") << QByteArray(R"({"update_needed":"true"})");
        QTest::newRow("is_dismissable text") << QByteArray(R"({"is_dismissable":"no"})");
        QTest::newRow("message number") << QByteArray(R"({"message":3})");
        QTest::newRow("maintenance_message number") << QByteArray(R"({"maintenance_message":3})");
        // A version must be a text; the number 1.2 is not converted.
        QTest::newRow("version number") << QByteArray(R"({"latest_version":1.2})");
        QTest::newRow("announcement bool") << QByteArray(R"({"announcement":true})");
        QTest::newRow("new_features text") << QByteArray(R"({"new_features":"a"})");
        // One element of the wrong kind fails the reading, even after a good one.
        QTest::newRow("new_features number element") << QByteArray(R"({"new_features":["a",2]})");
        // The raw literal contains the inner double quotes, so this is a valid JSON text value and
        // not a broken document.
        QTest::newRow("not an object") << QByteArray(R"("configs")");
    }
    void configurationFailsOnBrokenRules()
    {
        QFETCH(QByteArray, json);
        // The parsing is part of the checked expression, so rows should hold valid JSON; otherwise
        // the exception would come from the parser and not from fromJson().
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ConfigsModel::fromJson(Json::parse(json.constData())));
    }
};

QTEST_GUILESS_MAIN(TestShopRecords)
#include "shop_records_test.moc"
