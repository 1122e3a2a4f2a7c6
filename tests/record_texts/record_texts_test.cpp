/*
 * Checks that texts cut from shared TextBlocks storage behave like ordinary QStrings, and that
 * records read straight from UTF-8 bytes equal the records built from a parsed Json tree. The
 * block tests compare allocation addresses, so they see when texts share storage and when a change
 * moves one out of it. The reader tests build a reply as bytes, send it down both paths, flatten
 * each model to one string and compare the strings. The test functions share no state: each makes
 * its own TextBlocks or reply.
 */
#include "models/fast_reading.h"
#include "models/json_rules.h"
#include "models/products_model.h"
#include "models/transactions_model.h"
#include "services/apis/request_frame.h"

#include <QTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;
using FastReading::TextBlocks;

namespace {

// Borrows the bytes without copying them, so they must outlive the view. A temporary argument
// lasts only to the end of the full expression that makes the view.
std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Gives the address of the allocation's header, not of the characters: two texts cut from one
// block have different character pointers but the same header. Going through data_ptr() does not
// detach, so asking leaves the sharing as it was.
const void *blockOf(const QString &text)
{
    return const_cast<QString &>(text).data_ptr().d_ptr();
}

// Looks at the unit at index size(), one past the last character, so a NUL inside the text does
// not count as its end.
bool endsInNul(const QString &text)
{
    return text.utf16()[text.size()] == 0 && text.constData()[text.size()] == QChar(0);
}

// Keeps an absent, a null and an empty text apart in the flattened string; a plain value_or would
// make all three look alike.
QString opt(const std::optional<QString> &v)
{
    if (!v)
        return u"<none>"_s;
    return v->isNull() ? u"<null text>"_s : *v; // the old reading never gave a null text
}

// Floating-point values go through JsonRules::numberText and the rest through QString::number. The
// choice is made at compile time, so each type compiles only its own branch.
template<class N> QString num(const std::optional<N> &v)
{
    if (!v)
        return u"<none>"_s;
    if constexpr (std::is_floating_point_v<N>)
        return JsonRules::numberText(*v);
    else
        return QString::number(*v);
}

// Flattens a model so that one string comparison covers all fields written here. The size goes in
// ahead of the entries, so a missing list ("no products") differs from an empty one ("products
// 0").
QString describe(const ProductsModel &m)
{
    QStringList out {m.products ? u"products %1"_s.arg(m.products->size()) : u"no products"_s};
    // value_or returns a temporary list, which the range-for keeps alive for the whole loop.
    for (const Product &p : m.products.value_or(QList<Product>())) {
        out << num(p.productId) << opt(p.productName) << opt(p.productCode) << opt(p.productCategory)
            << num(p.productPrice) << num(p.productCost) << num(p.productQuota) << num(p.productSales)
            << num(p.productRevenue) << num(p.productProfit) << opt(p.productDateCreated)
            << opt(p.productDateModified) << (p.history ? u"history %1"_s.arg(p.history->size()) : u"none"_s);
        for (const ProductHistroyModel &h : p.history.value_or(QList<ProductHistroyModel>()))
            out << h.transactionType << opt(h.transactionDateCreated) << h.itemQuantity << h.itemTotalPrice;
    }
    for (const CategoryModel &c : m.categories)
        out << opt(c.categoryTitle) << opt(c.categoryType);
    return out.join(u'|');
}

// Works as the products version does; items is a plain list rather than an optional, so its size
// is written unconditionally.
QString describe(const TransactionsModel &m)
{
    QStringList out {m.transactions ? u"transactions %1"_s.arg(m.transactions->size()) : u"none"_s};
    for (const Transactions &t : m.transactions.value_or(QList<Transactions>())) {
        out << num(t.transactionId) << num(t.transactionSeq) << num(t.transactionPrice)
            << num(t.transactionCashAmount) << num(t.transactionBankAmount) << opt(t.transactionCreatedBy)
            << opt(t.transactionDateCreated) << opt(t.transactionDateModified) << opt(t.transactionType)
            << opt(t.transactionComment) << opt(t.transactionMoreInfo) << opt(t.transactionClientId)
            << opt(t.clientName) << u"items %1"_s.arg(t.items.size());
        for (const TransactionItem &i : t.items)
            out << num(i.itemProductId) << opt(i.productName) << opt(i.productCategory) << num(i.itemPrice)
                << num(i.itemCost) << num(i.itemQuantity) << num(i.itemTotalPrice);
    }
    return out.join(u'|');
}

// Every text field of a reading ends in a NUL.
template<class Model> bool textsEndInNul(const Model &m)
{
    // An absent text passes, since there is nothing to end.
    const auto ok = [](const std::optional<QString> &v) {
        return !v || endsInNul(*v);
    };
    if constexpr (std::is_same_v<Model, ProductsModel>) {
        for (const Product &p : m.products.value_or(QList<Product>()))
            if (!ok(p.productName) || !ok(p.productCode) || !ok(p.productCategory)
                || !ok(p.productDateCreated) || !ok(p.productDateModified))
                return false;
    } else {
        for (const Transactions &t : m.transactions.value_or(QList<Transactions>())) {
            if (!ok(t.clientName) || !ok(t.transactionComment) || !ok(t.transactionDateCreated))
                return false;
            for (const TransactionItem &i : t.items)
                if (!ok(i.productName) || !ok(i.productCategory))
                    return false;
        }
    }
    return true;
}

// The Json library does the quoting and escaping, so the result already has its quotes and can be
// pasted into catalogue() or list() as a value.
QByteArray jsonText(const QString &text)
{
    return QByteArray::fromStdString(Json(text.toStdString()).dump());
}

// A catalogue whose products carry the given name (a JSON value), count times.
QByteArray catalogue(const QByteArray &name, int count = 1)
{
    // The field values mix forms on purpose of comparison: a price as a string beside a cost as a
    // number, a negative zero, a number where a date text is usual, and an exponent. The name is
    // pasted in raw, so it must be valid JSON, quotes included.
    QByteArray out = R"({"success":true,"message":"تم","products":[)";
    for (int i = 0; i < count; ++i) {
        // The QByteArray around the first literal makes + join bytes; two plain character pointers
        // cannot be added.
        out += (i ? "," : "") + QByteArray(R"({"product_id":)") + QByteArray::number(i)
            + R"(,"product_name":)" + name + R"(,"product_code":"P-)" + QByteArray::number(i)
            + R"(","product_category":"أدوات","product_price":"12.50","product_cost":10,)"
              R"("product_revenue":0,"product_profit":-0.0,"product_dateCreated":"2025-03-01 18:00:00",)"
              R"("product_dateModified":7,"history":[{"transaction_type":"sale","transaction_dateCreated":)"
            + name + R"(,"item_quantity":3,"item_totalPrice":1e-7}]})";
    }
    return out + R"(],"categories":[{"category_title":)" + name + R"(,"category_type":null}]})";
}

// A list whose transactions carry the given text (a JSON value) as client name, comment and line
// name, count times.
QByteArray list(const QByteArray &text, int count = 1)
{
    // Ids are strings counted from 1, while transaction_seq is a number counted from 0.
    // failedSliceLeavesNothing() searches for the exact spelling of transaction_seq and the comma
    // after it, so a change of format here must be made there too.
    QByteArray out = R"({"success":true,"transactions":[)";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "") + QByteArray(R"({"transaction_id":")") + QByteArray::number(i + 1)
            + R"(","transaction_seq":)" + QByteArray::number(i)
            + R"(,"items":[{"item_id":null,"item_productId":3,)"
              R"("product_name":)"
            + text
            + R"(,"product_category":"أدوات","item_price":"7.5","item_cost":5,)"
              R"("item_quantity":2,"item_totalPrice":15}],"transaction_price":15,"transaction_cashAmount":"10",)"
              R"("transaction_bankAmount":5.0,"transaction_comment":)"
            + text
            + R"(,"transaction_type":"sale","transaction_dateCreated":"2025-03-01 18:00:00","client_name":)"
            + text + "}";
    }
    return out + "]}";
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row.
class TestRecordTexts : public QObject
{
    Q_OBJECT
private slots:
    void decodingAgreesWithFromUtf8_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray("P-100001");
        QTest::newRow("arabic") << QByteArray("قلم رصاص أزرق");
        QTest::newRow("three bytes") << QByteArray("€ 中文 ₨");
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80 and \xF0\x90\x80\x80");
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // only "a".
        QTest::newRow("nul inside") << QByteArray("a\0b", 3);
        QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBFname");
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("byte-order mark later") << QByteArray("a\xEF\xBB\xBF");
        QTest::newRow("one byte") << QByteArray("x");
        // The ASCII runs are taken 16 bytes at a time: a wide character at every place of a run.
        for (int at : {0, 1, 15, 16, 17, 31, 32, 40}) {
            QByteArray run(48, 'a');
            // One byte gives way to a two-byte letter, so the run grows to 49 bytes. At 15 the
            // letter takes bytes 15 and 16 and so straddles the first 16-byte step.
            run.replace(at, 1, "ق");
            QTest::addRow("ascii run, wide at %d", at) << run;
        }
        // ASCII alone from eight bytes on is widened eight at a time, the last eight overlapping:
        // every length around those steps, and one wide character at each end.
        for (int size : {7, 8, 9, 15, 16, 17, 19, 24, 25}) {
            QByteArray ascii(size, 'a');
            // Every position gets a different character, '0' up to 'H' at the longest size, so a
            // step of eight written at the wrong offset shows. With 9 bytes, the last eight start
            // at offset 1 and overlap the first eight in seven places.
            for (int i = 0; i < size; ++i)
                ascii[i] = char('0' + i % 43);
            QTest::addRow("ascii alone, %d bytes", size) << ascii;
            QTest::addRow("ascii, %d bytes, wide last", size) << ascii + "é";
            QTest::addRow("ascii, %d bytes, wide first", size) << "é" + ascii;
        }
        // These two rows sit on either side of the sharing limit: with the closing NUL the first
        // needs exactly blockChars / 4 units, the second one more.
        QTest::newRow("just fits a shared block") << QByteArray(TextBlocks::blockChars / 4 - 1, 'z');
        QTest::newRow("too large to share") << QByteArray(TextBlocks::blockChars / 4, 'z');
        QTest::newRow("huge arabic") << QByteArray("نص طويل جدا ").repeated(2000);
    }
    void decodingAgreesWithFromUtf8()
    {
        QFETCH(QByteArray, utf8);
        TextBlocks texts;
        // Opens a block first, so that the next text has a neighbour whose allocation it can be
        // compared with.
        const QString first = texts.text("x");
        const QString text = texts.text(view(utf8));
        QCOMPARE(text, QString::fromUtf8(utf8));
        QVERIFY(endsInNul(text));
        QVERIFY(text.isValidUtf16());
        // The limit is counted in UTF-8 bytes plus one for the NUL, not in decoded characters.
        // UTF-8 never decodes to more UTF-16 units than it has bytes, so the byte count is an
        // upper bound known before decoding.
        const bool shared = utf8.size() + 1 <= TextBlocks::blockChars / 4;
        // Checked both ways: a small text must be in the block and a large one must not.
        QCOMPARE(blockOf(text) == blockOf(first), shared);
        QVERIFY(text.capacity() <= std::max<qsizetype>(TextBlocks::blockChars, utf8.size() + 1));
    }

    void emptyTextsAsBefore()
    {
        TextBlocks texts;
        // The view below points between the two quotes, so it has length 0 but a non-null pointer.
        // QString::fromUtf8 tells a null pointer from an empty range, so a default-made view would
        // test another case.
        const QByteArray empty("\"\"");
        const QString text = texts.text(std::string_view(empty.constData() + 1, 0));
        const QString before = QString::fromUtf8(empty.constData() + 1, 0);
        QCOMPARE(text.isNull(), before.isNull());
        QVERIFY(text.isEmpty());
        QCOMPARE(text.utf16()[0], u'\0');
    }

    // Texts of one block stay apart: a change to one copies it first, and no other changes.
    void changingASharedTextCopiesIt()
    {
        TextBlocks texts;
        QString a = texts.text("first");
        QString b = texts.text("second");
        const QString c = texts.text("third");
        const void *block = blockOf(c);
        // Writing through the non-const index detaches first, because the block has other holders;
        // without that the write would land in shared storage.
        a[0] = u'F';
        b.append(u", and more text than the gap to the next one"_s);
        QCOMPARE(a, u"First"_s);
        QCOMPARE(b, u"second, and more text than the gap to the next one"_s);
        QCOMPARE(c, u"third"_s);
        QVERIFY(blockOf(a) != block && blockOf(b) != block);
        QVERIFY(endsInNul(c));

        // Shortening is tested as well as growing, because it also writes: the new end needs its
        // own NUL, as at index 2 when "fourth" becomes "fo".
        QString d = texts.text("fourth");
        QString e = texts.text("fifth");
        d.resize(2);
        e.truncate(1);
        QString f = texts.text("sixth");
        f.replace(0, 1, u"S"_s);
        f.prepend(u'>');
        QCOMPARE(d, u"fo"_s);
        QCOMPARE(e, u"f"_s);
        QCOMPARE(f, u">Sixth"_s);
        QVERIFY(endsInNul(d) && endsInNul(e) && endsInNul(f));
        QCOMPARE(texts.text("seventh"), u"seventh"_s); // the block's room was not written
    }

    // The last text alive in a block may grow into it: every other text of it is gone.
    void lastHolderGrowsInPlace()
    {
        // Declared outside the scope so that it outlives the TextBlocks and both neighbours; at
        // the closing brace it becomes the block's only holder, which isDetached() confirms.
        QString kept;
        {
            TextBlocks texts;
            const QString before = texts.text("before");
            kept = texts.text("kept");
            const QString after = texts.text("after");
        }
        QVERIFY(kept.isDetached());
        // 300 characters run well past where "after" stood, and the prepend then needs room in
        // front; wherever the characters end up, the content and closing NUL must hold.
        kept.append(QString(300, u'x'));
        kept.prepend(u"<"_s);
        QCOMPARE(kept, u"<kept"_s + QString(300, u'x'));
        QVERIFY(endsInNul(kept));
    }

    void squeezeAndReserve()
    {
        TextBlocks texts;
        QString a = texts.text("alpha");
        const QString b = texts.text("beta");
        QVERIFY(a.capacity() >= a.size());
        // A text in a block can report far more capacity than it uses. Squeezing must give it a
        // small allocation of its own and leave the block to the others.
        a.squeeze();
        QCOMPARE(a, u"alpha"_s);
        QVERIFY(a.capacity() < 32);
        QVERIFY(blockOf(a) != blockOf(b));

        QString c = texts.text("gamma");
        c.reserve(500);
        QVERIFY(c.capacity() >= 500);
        c += u"!"_s;
        QCOMPARE(c, u"gamma!"_s);
        QCOMPARE(b, u"beta"_s);
        QCOMPARE(texts.text("delta"), u"delta"_s);
    }

    // A block lives as long as any of its texts, wherever they end; one left alone holds one
    // block at the most.
    void blocksLiveAsLongAsTheirTexts()
    {
        QList<QString> kept;
        {
            TextBlocks texts;
            // Each kept text has at least six characters, so the kept ones alone need over 6 * 3 /
            // 8 = 2.25 blocks and cannot all share one.
            for (int i = 0; i < 3 * TextBlocks::blockChars / 8; ++i) {
                const QString dropped = texts.text("dropped at once"); // while its block fills
                kept.append(texts.text(view("text " + QByteArray::number(i))));
            }
        }
        QVERIFY(blockOf(kept.first()) != blockOf(kept.last()));
        bool same = true;
        qsizetype held = 0;
        // The list moves into the thread, so texts are released on a thread other than the one
        // that made them, after their TextBlocks is gone. The two results are captured by
        // reference and may be read only after join().
        std::thread elsewhere([moved = std::move(kept), &same, &held]() mutable {
            for (qsizetype i = 0; i < moved.size(); ++i)
                same &= moved.at(i) == u"text %1"_s.arg(i);
            // Leaves only the first text, so the capacity read next is what a single survivor
            // keeps alive.
            moved.erase(moved.begin() + 1, moved.end());
            held = moved.first().data_ptr()->constAllocatedCapacity();
        });
        elsewhere.join();
        QVERIFY(same);
        QVERIFY(held <= TextBlocks::blockChars);
    }

    // The records read from bytes are the records of the full decoding, texts NUL-terminated, with
    // or without room behind the bytes.
    void readersAgree_data()
    {
        QTest::addColumn<bool>("catalogueReply");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        // Each call adds the same text twice, once per kind of reply. The text is a JSON value, so
        // strings bring their own quotes and null comes without any.
        const auto row = [](const char *name, const QByteArray &text, int count = 1) {
            QTest::addRow("catalogue, %s", name) << true << text << count;
            QTest::addRow("transactions, %s", name) << false << text << count;
        };
        row("arabic", "\"قلم رصاص\"");
        row("escapes", "\"a\\u00e9\\n\\t\\\"\\\\\\/b\\u0000c\"");
        row("escaped surrogates", R"("\ud83d\ude00 smile")");
        row("raw four bytes", "\"\xF0\x9F\x98\x80\"");
        row("byte-order mark first", "\"\xEF\xBB\xBF\xEF\xBB\xBFx\"");
        row("empty", R"("")");
        row("null", "null");
        row("huge", jsonText(QString(20000, QChar(0x0642))));
        row("just too large to share", jsonText(QString(TextBlocks::blockChars / 4, u'q')));
        row("many blocks", "\"اسم منتج طويل بعض الشيء\"", 2000);
        // One record more than two full slices, so the count does not divide evenly into slices.
        row("slices on threads", "\"Blue كوب\"", 2 * int(FastReading::recordsPerSlice) + 1);
    }
    void readersAgree()
    {
        QFETCH(bool, catalogueReply);
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        const QByteArray bytes = catalogueReply ? catalogue(text, count) : list(text, count);
        QByteArray padded;
        // The room must be reserved before the bytes are appended; assigning them instead would
        // share the buffer of bytes and lose the padding.
        padded.reserve(bytes.size() + RequestFrame::replyPadding);
        padded += bytes;
        // Refers to the storage of bytes without owning it, so bytes must stay alive and unchanged
        // while this is read.
        const QByteArray bare = QByteArray::fromRawData(bytes.constData(), bytes.size());
        const Json tree = Json::parse(bytes.toStdString());
        // The model type cannot be deduced from an argument, hence the explicit operator() calls
        // below. QVERIFY and QCOMPARE return on failure, here only from the lambda, so nothing
        // that relies on their success should follow those calls.
        const auto agree = [&]<class Model>() {
            const QString full = describe(Model::fromJson(tree));
            for (const QByteArray &in : {padded, bare}) {
                const auto fast = Model::fromUtf8(in);
                QVERIFY(fast);
                QCOMPARE(describe(fast->second), full);
                QVERIFY(textsEndInNul(fast->second));
            }
        };
        if (catalogueReply)
            agree.template operator()<ProductsModel>();
        else
            agree.template operator()<TransactionsModel>();
    }

    // The search keys lower and fold ASCII and Arabic unit by unit: no letter of the Arabic block
    // has a case, and ASCII has only A to Z.
    void arabicHasNoCase()
    {
        for (char16_t c = 0; c < 0x0700; ++c) {
            // Jumps from the end of ASCII to the Arabic block, so 0 to 0x7F and 0x600 to 0x6FF are
            // tested.
            if (c == 0x80)
                c = 0x0600;
            const QString one(QChar {c});
            const QString expected = c >= u'A' && c <= u'Z' ? QString(QChar(c + 32)) : one;
            QCOMPARE(one.toLower(), expected);
            QCOMPARE(one.toCaseFolded(), expected);
        }
    }

    // A failure in one slice leaves nothing read and nothing behind (the sanitizers watch).
    void failedSliceLeavesNothing()
    {
        // The record spoiled below is the one at index 9000, so the list needs at least 9001
        // records, which means recordsPerSlice must be 4500 or more. With fewer, the replace finds
        // nothing and the reading succeeds.
        QByteArray bytes = list("\"نقدي\"", 2 * int(FastReading::recordsPerSlice) + 1);
        bytes.replace("\"transaction_seq\":9000,", "\"transaction_seq\":\"x\",");
        // Both paths must refuse the text where a number belongs, each in its own way: the byte
        // reader returns an empty result and the tree reader throws.
        QVERIFY(!TransactionsModel::fromUtf8(bytes));
        QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError,
                                 TransactionsModel::fromJson(Json::parse(bytes.toStdString())));
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp rather than a header.
QTEST_GUILESS_MAIN(TestRecordTexts)
#include "record_texts_test.moc"
