// Times the till's product search per keystroke over a large catalogue and prints the figures.
//   till_search_bench [products]   (default 100000)

#include "blocs/cashier_bloc/cashier_cubit.h"
#include "src/app_globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList categories{u"مشروبات"_s, u"ألبان"_s,   u"منظفات"_s, u"معلبات"_s, u"حلويات"_s,
                             u"Snacks"_s,  u"Bakery"_s, u"Frozen"_s, u"Toys"_s,   u"Stationery"_s};
const QStringList words{u"شاي"_s,   u"قهوة"_s,  u"أرز"_s,    u"سكر"_s,   u"زيت"_s,    u"جبن"_s,
                        u"Milk"_s,  u"Bread"_s, u"Cheese"_s, u"Juice"_s, u"Water"_s, u"Soap"_s};

QList<Product> catalogue(int count)
{
    QList<Product> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        Product p;
        p.productId = i + 1;
        p.productName = words.at(i % words.size()) + u' ' + words.at((i / 7) % words.size()) + u' '
            + QString::number(i % 997) + u"g"_s;
        p.productCode = u"P%1"_s.arg(i, 6, 10, QChar(u'0'));
        p.productCategory = categories.at(i % categories.size());
        p.productPrice = 10 + i % 50;
        p.productCost = 8 + i % 40;
        p.productQuota = i % 30;
        p.productSales = i % 11;
        products.append(p);
    }
    return products;
}

struct Figures
{
    double median = 0, max = 0;
    qsizetype results = 0;
};

// Types text one character at a time, as the search field does, and times each search.
Figures type(CashierCubit &till, const QString &text, int rounds)
{
    std::vector<double> ms;
    qsizetype results = 0;
    for (int r = 0; r < rounds; ++r) {
        for (qsizetype n = 1; n <= text.size(); ++n) {
            QElapsedTimer t;
            t.start();
            till.searchController.setText(text.left(n));
            till.getMatch();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            results = till.resultCount();
        }
        till.searchController.clear();
        till.getMatch();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), results};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    ProductsModel model;
    model.products = catalogue(count);
    AppGlobals::productsModel = model;

    CashierCubit till;
    QElapsedTimer first;
    first.start();
    // Opening the till indexes the catalogue; so does the first keystroke after a catalogue change.
    till.switchPOS(OperationType::sale);
    std::printf("till search over %d products\n", count);
    std::printf("indexing the catalogue (page open, or first keystroke after a reload): %.2f ms\n",
                double(first.nsecsElapsed()) / 1e6);

    const QList<QString> queries{u"P012345"_s, u"cheese"_s, u"شاي قهوة"_s, u"مشروبات"_s, u"zzzz"_s, u"g"_s};
    double worst = 0;
    for (const QString &q : queries) {
        const Figures f = type(till, q, 5);
        worst = std::max(worst, f.max);
        std::printf("typing \"%s\": median %.3f ms, max %.3f ms per keystroke, %lld results at the end\n",
                    q.toUtf8().constData(), f.median, f.max, static_cast<long long>(f.results));
    }
    std::printf("worst keystroke: %.3f ms (goal < 10 ms)\n", worst);
    return 0;
}
