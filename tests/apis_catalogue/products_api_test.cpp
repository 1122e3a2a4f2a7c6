/*
 * Checks ProductsApi from both ends: which HTTP request a call sends, and which outcome a given
 * server reply turns into. The two data slots fill one table for each question, and a row carries
 * a lambda that makes the call later, when the row runs. Rows of the first table list method,
 * path, content type and body; rows of the second pair a call with a scripted reply and the
 * expected result. The products come from mug(), tea() and editedMug(), so a change to one of
 * these shifts the expected bodies as well.
 */
#include "services/apis/products_api.h"
#include "tests/support/service_cases.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A product without an id but with the fields filled that addProduct() sends. The whole cost and
// the fractional price show the number format: 12 goes out as 12.0 and 15.5 stays 15.5.
Product mug()
{
    Product p;
    p.productName = u"كوب سيراميك"_s;
    p.productCode = u"MG-01"_s;
    p.productCost = 12;
    p.productPrice = 15.5;
    p.productCategory = u"أدوات المطبخ"_s;
    p.productQuota = 5;
    return p;
}

// What a bulk import row gives when the sheet has no code, category or stock.
Product tea()
{
    // The unset code, category and quota matter to the bulk row below: they end there as null,
    // null and the text "null". Price 5 becomes 5.0, while cost 3.25 keeps its digits.
    Product p;
    p.productName = u"شاي"_s;
    p.productCost = 3.25;
    p.productPrice = 5;
    return p;
}

// mug() turned into a stored product with id 9 and its code taken away, so that the update row can
// show an unset code going out as the text null. The quota of 5 is still set, yet the expected
// update form has no product_quota.
Product editedMug()
{
    Product p = mug();
    p.productId = 9;
    p.productCode.reset();
    return p;
}

} // namespace

// Declares just the data halves. Qt Test pairs a slot named x_data with the test slot x, so these
// names have to match test slots inherited from ServiceCasesTest; renaming one here would cut its
// table off.
class TestProductsApi : public ServiceCasesTest
{
    Q_OBJECT

private slots:
    void eachCallSendsItsRequest_data();
    void eachReplyEndsInItsOutcome_data();
};

void TestProductsApi::eachCallSendsItsRequest_data()
{
    QTest::addColumn<SentCase>("c");
    const QString base = u"/backend/public/products/"_s;
    const QByteArray formType = "application/x-www-form-urlencoded";

    // A GET carries neither a content type nor a form, hence the two nullopt values, and its raw
    // body is empty.
    QTest::newRow("fetchProducts") << SentCase {[] { return ProductsApi().fetchProducts(); },
                                                "GET",
                                                base + u"show_products.php"_s,
                                                std::nullopt,
                                                std::nullopt,
                                                QByteArray()};
    // The same request as above with one more value at the end of the case: the token, here
    // nullopt. The call is not held back when there is no token to send.
    QTest::newRow("fetchProducts without a stored token")
        << SentCase {[] { return ProductsApi().fetchProducts(); },
                     "GET",
                     base + u"show_products.php"_s,
                     std::nullopt,
                     std::nullopt,
                     QByteArray(),
                     std::nullopt};
    // Form holds decoded values, which keeps the Arabic text readable; the escaped bytes are left
    // to the next row.
    QTest::newRow("addProduct") << SentCase {[] { return ProductsApi().addProduct(mug()); }, "POST",
                                             base + u"add_product.php"_s, formType,
                                             Form {{u"product_name"_s, u"كوب سيراميك"_s},
                                                   {u"product_code"_s, u"MG-01"_s},
                                                   {u"product_cost"_s, u"12.0"_s},
                                                   {u"product_price"_s, u"15.5"_s},
                                                   {u"product_category"_s, u"أدوات المطبخ"_s},
                                                   {u"product_quota"_s, u"5"_s}}};
    // Gives the raw bytes instead of a form, because the escaping itself is checked: + becomes
    // %2B, a blank becomes + and & becomes %26. An unset quota is not left out but sent as the
    // text null.
    QTest::newRow("addProduct without stock quantity") << SentCase {
        [] {
            Product p = mug();
            p.productQuota.reset();
            p.productName = u"A+B cup & saucer"_s;
            return ProductsApi().addProduct(p);
        },
        "POST",
        base + u"add_product.php"_s,
        formType,
        std::nullopt,
        "product_name=A%2BB+cup+%26+saucer&product_code=MG-01&product_cost=12.0&product_price=15.5"
        "&product_category=%D8%A3%D8%AF%D9%88%D8%A7%D8%AA+%D8%A7%D9%84%D9%85%D8%B7%D8%A8%D8%AE"
        "&product_quota=null"};
    // product_code comes last here, though addProduct() has it second, and the unset code is sent
    // as the text null instead of being dropped.
    QTest::newRow("updateProduct") << SentCase {[] { return ProductsApi().updateProduct(editedMug()); },
                                                "POST", base + u"update_product.php"_s, formType,
                                                Form {{u"product_id"_s, u"9"_s},
                                                      {u"product_name"_s, u"كوب سيراميك"_s},
                                                      {u"product_cost"_s, u"12.0"_s},
                                                      {u"product_price"_s, u"15.5"_s},
                                                      {u"product_category"_s, u"أدوات المطبخ"_s},
                                                      {u"product_code"_s, u"null"_s}}};
    // The title starts with a blank and is expected with it, so the call must not trim.
    // category_type is no argument of the call, yet it has to arrive as products.
    QTest::newRow("addCategory") << SentCase {
        [] { return ProductsApi().addCategory(u" مشروبات ساخنة"_s); }, "POST", base + u"add_category.php"_s,
        formType, Form {{u"category_title"_s, u" مشروبات ساخنة"_s}, {u"category_type"_s, u"products"_s}}};
    // The list travels as JSON text inside one form field, with its numbers quoted. Missing values
    // differ by key: the code and category of tea() are JSON null, its quota is the string "null".
    // Adjacent literals join without line breaks, so the expected text is one compact line.
    QTest::newRow("addProductBulk") << SentCase {
        [] {
            return ProductsApi().addProductBulk({mug(), tea()});
        },
        "POST", base + u"add_product_bulk.php"_s, formType,
        Form {{u"products"_s,
               QString::fromUtf8(
                   utf8(u8R"([{"product_name":"كوب سيراميك","product_code":"MG-01","product_cost":"12.0",)"
                        u8R"("product_price":"15.5","product_category":"أدوات المطبخ","product_quota":"5"},)"
                        u8R"({"product_name":"شاي","product_code":null,"product_cost":"3.25",)"
                        u8R"("product_price":"5.0","product_category":null,"product_quota":"null"}])"))}}};
    // Unlike the other writes in this table, the body is JSON itself, with the ids as bare
    // numbers.
    QTest::newRow("deleteProduct") << SentCase {[] {
                                                    return ProductsApi().deleteProduct({3, 7});
                                                },
                                                "POST",
                                                base + u"delete_product.php"_s,
                                                QByteArray("application/json"),
                                                std::nullopt,
                                                R"({"product_ids":[3,7]})"};
}

void TestProductsApi::eachReplyEndsInItsOutcome_data()
{
    QTest::addColumn<OutcomeCase>("c");
    using R = ScriptedReply;
    // The calls are kept as lambdas so that several rows can share one; nothing is sent while the
    // table is being filled.
    const ServiceCall fetch = [] {
        return ProductsApi().fetchProducts();
    };
    const ServiceCall add = [] {
        return ProductsApi().addProduct(mug());
    };
    const ServiceCall update = [] {
        return ProductsApi().updateProduct(editedMug());
    };
    const ServiceCall category = [] {
        return ProductsApi().addCategory(u"مشروبات"_s);
    };
    const ServiceCall bulk = [] {
        return ProductsApi().addProductBulk({mug(), tea()});
    };
    const ServiceCall remove = [] {
        return ProductsApi().deleteProduct({3, 7});
    };
    // Makes an add or update call from a product with one field unset. The inner lambda captures
    // by value because it runs after this data slot has returned. The plain function pointer
    // accepts only lambdas without captures.
    const auto without = [](bool adding, void (*unset)(Product &)) -> ServiceCall {
        return [adding, unset] {
            Product p = adding ? mug() : editedMug();
            unset(p);
            return adding ? ProductsApi().addProduct(p) : ProductsApi().updateProduct(p);
        };
    };
    // Json::array makes products a list with one object in it. The name "error mug" puts the word
    // error into a good reply.
    const Json catalogue = {{"success", true},
                            {"message", "Products fetched"},
                            {"products", Json::array({{{"product_id", 1}, {"product_name", "error mug"}}})}};

    QTest::newRow("list: a product named error is a reply, not a failure")
        << decoded(fetch, R::json(QByteArray::fromStdString(catalogue.dump())), catalogue);
    // Neither the false flag nor the word error in the message makes this a failure: the service
    // hands the JSON on, and judging it is left to the caller.
    QTest::newRow("list: success false is a reply")
        << decoded(fetch, R::json(R"({"success":false,"message":"error: session"})"),
                   Json {{"success", false}, {"message", "error: session"}});
    // This row and the next send the same good body, so the status alone decides: 299 is still
    // accepted and 300 is not.
    QTest::newRow("list: 300 gives error") << exactFailure(fetch, R::json(okJson, 300), u"error"_s);
    QTest::newRow("list: 299 is decoded")
        << decoded(fetch, R::json(okJson, 299), Json::parse(okJson.toStdString()));
    QTest::newRow("list: not JSON") << describedFailure(fetch, R::typed(200, "text/html", htmlPage),
                                                        u"parse"_s);
    QTest::newRow("list: network down") << describedFailure(fetch, R()).down();

    // With the network down the methods part ways: add and bulk throw, update ends in the bare
    // "error", and list, category and delete end in a described failure. A caller of addProduct()
    // therefore needs to catch as well as read the outcome.
    QTest::newRow("add: network down is thrown") << thrown(add, R()).down();
    QTest::newRow("add: dropped connection is thrown") << thrown(add, R::drop());
    QTest::newRow("add: 500 gives error") << exactFailure(add, R::json(okJson, 500), u"error"_s);
    QTest::newRow("add: not JSON is a failure text")
        << describedFailure(add, R::typed(200, "text/html", htmlPage), u"parse"_s);
    QTest::newRow("add: success false is a reply")
        << decoded(add, R::json(R"({"success":false})"), Json {{"success", false}});
    // Name, code and category are required by addProduct(), and a missing one stops the call
    // before the network. A missing quota, in contrast, is sent as null.
    QTest::newRow("add: no name is thrown, nothing sent")
        << thrown(without(true, [](Product &p) { p.productName.reset(); }), R(), u"product_name"_s).notSent();
    QTest::newRow("add: no code is thrown, nothing sent")
        << thrown(without(true, [](Product &p) { p.productCode.reset(); }), R(), u"product_code"_s).notSent();
    QTest::newRow("add: no category is thrown, nothing sent")
        << thrown(without(true, [](Product &p) { p.productCategory.reset(); }), R(), u"product_category"_s)
               .notSent();

    // updateProduct() folds its failures into the same text: no network, status 500, a page that
    // is not JSON and a missing name or category all give "error".
    QTest::newRow("update: network down gives error") << exactFailure(update, R(), u"error"_s).down();
    QTest::newRow("update: 500 gives error") << exactFailure(update, R::json(okJson, 500), u"error"_s);
    QTest::newRow("update: not JSON gives error")
        << exactFailure(update, R::typed(200, "text/html", htmlPage), u"error"_s);
    QTest::newRow("update: no name gives error, nothing sent")
        << exactFailure(without(false, [](Product &p) { p.productName.reset(); }), R(), u"error"_s).notSent();
    QTest::newRow("update: no category gives error, nothing sent")
        << exactFailure(without(false, [](Product &p) { p.productCategory.reset(); }), R(), u"error"_s)
               .notSent();
    // Code and id are not required for an update: with both unset the request is still made and
    // its reply decoded.
    QTest::newRow("update: no code or id still goes out")
        << decoded(without(false,
                           [](Product &p) {
                               p.productCode.reset();
                               p.productId.reset();
                           }),
                   R::json(okJson), Json::parse(okJson.toStdString()));

    // The status is no obstacle here: JSON under 500 is decoded, and the 404 in the next row fails
    // because its body is html. deleteProduct() behaves the same way below.
    QTest::newRow("category: 500 JSON is decoded")
        << decoded(category, R::json(R"({"success":false,"message":"exists"})", 500),
                   Json {{"success", false}, {"message", "exists"}});
    QTest::newRow("category: 404 html gives the reader's text")
        << describedFailure(category, R::typed(404, "text/html", htmlPage), u"parse"_s);
    QTest::newRow("category: network down") << describedFailure(category, R()).down();

    QTest::newRow("bulk: network down is thrown") << thrown(bulk, R()).down();
    // The bulk call does look at the status, so good JSON under 300 is refused.
    QTest::newRow("bulk: 300 gives error") << exactFailure(bulk, R::json(okJson, 300), u"error"_s);
    QTest::newRow("bulk: empty reply is a failure text") << describedFailure(bulk, R::json(""), u"parse"_s);

    QTest::newRow("delete: 500 JSON is decoded")
        << decoded(remove, R::json(R"({"success":true})", 500), Json {{"success", true}});
    QTest::newRow("delete: 500 html gives the reader's text")
        << describedFailure(remove, R::typed(500, "text/html", htmlPage), u"parse"_s);
    QTest::newRow("delete: network down") << describedFailure(remove, R()).down();
}

// Runs the slots under a QCoreApplication, without a GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProductsApi)
#include "products_api_test.moc"
