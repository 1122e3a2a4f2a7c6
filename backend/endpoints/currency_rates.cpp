/*
 * Builds a JSON table of exchange rates from one base currency to every listed code, without
 * asking any outside source. Each code has a fixed number of units per US dollar, either from a
 * small table or worked out from its letters, and a rate is the quotient of two such numbers. The
 * date is written into the document but has no effect on the figures, so the same base gives the
 * same rates on any day. The code list and the table are built on first use and shared by later
 * calls.
 */
#include "backend/endpoints/currency_rates.h"

#include "backend/json_writer.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace backend {

// Returns a reference to a list that lives as long as the program, so callers may keep it. The
// list decides which bases document() accepts and also the order of the rates in its output.
const QStringList &CurrencyRates::codes()
{
    // The pieces are joined by the compiler into one text and then split at the spaces. Each piece
    // except the last must end in a space, or its last code would merge with the first of the
    // next; a trailing space on the last would add an empty code.
    static const QStringList list = QStringLiteral("1inch aave ada aed afn agix akt algo all amd amp ang aoa "
                                                   "ape apt ar arb ars atom ats aud avax awg axs azm "
                                                   "azn bake bam bat bbd bch bdt bef bgn bhd bif bmd bnb bnd "
                                                   "bob brl bsd bsv bsw btc btg btn btt busd bwp byn "
                                                   "byr bzd cad cake cdf celo cfx chf chz clp cnh cny comp "
                                                   "cop crc cro crv cspr cuc cup cve cvx cyp czk dai dash "
                                                   "dcr dem dfi djf dkk doge dop dot dydx dzd eek egld egp "
                                                   "enj eos ern esp etb etc eth eur eurc fei fil fim fjd "
                                                   "fkp flow flr frax frf ftt gala gbp gel ggp ghc ghs gip "
                                                   "gmd gmx gnf gno grd grt gt gtq gusd gyd hbar hkd hnl "
                                                   "hnt hot hrk ht htg huf icp idr iep ils imp imx inj inr "
                                                   "iqd irr isk itl jep jmd jod jpy kas kava kcs kda kes "
                                                   "kgs khr klay kmf knc kpw krw ksm kwd kyd kzt lak lbp ldo "
                                                   "leo link lkr lrc lrd lsl ltc ltl luf luna lunc lvl "
                                                   "lyd mad mana mbx mdl mga mgf mina mkd mkr mmk mnt mop "
                                                   "mro mru mtl mur mvr mwk mxn mxv myr mzm mzn nad near "
                                                   "neo nexo nft ngn nio nlg nok npr nzd okb omr one op ordi "
                                                   "pab paxg pen pepe pgk php pkr pln pol pte pyg qar "
                                                   "qnt qtum rol ron rpl rsd rub rune rvn rwf sand sar sbd "
                                                   "scr sdd sdg sek sgd shib shp sit skk sle sll snx sol "
                                                   "sos spl srd srg std stn stx sui svc syp szl thb theta "
                                                   "tjs tmm tmt tnd ton top trl trx ttd tusd tvd twd twt "
                                                   "tzs uah ugx uni usd usdc usdd usdp usdt uyu uzs val veb "
                                                   "ved vef ves vet vnd vuv waves wemix woo wst xaf xag "
                                                   "xau xaut xbt xcd xcg xch xdc xdr xec xem xlm xmr xof xpd "
                                                   "xpf xpt xrp xtz yer zar zec zil zmk zmw zwd zwg zwl")
                                        .split(u' ');
    return list;
}

// Says how many units of the code one dollar buys, so currencies worth more than a dollar have
// figures below 1, such as 0.308 for kwd. It gives a figure for any text; whether the code is
// listed is for document() to check.
double CurrencyRates::unitsPerDollar(const QString &code)
{
    // Round stand-in figures: close enough to look real, fixed so that tests can rely on them.
    static const QHash<QString, double> known = {
        {u"usd"_s, 1.0},     {u"egp"_s, 48.5},     {u"aed"_s, 3.6725},   {u"sar"_s, 3.75},
        {u"qar"_s, 3.64},    {u"kwd"_s, 0.308},    {u"bhd"_s, 0.376},    {u"omr"_s, 0.3845},
        {u"jod"_s, 0.709},   {u"lbp"_s, 89500.0},  {u"syp"_s, 13000.0},  {u"iqd"_s, 1310.0},
        {u"yer"_s, 250.0},   {u"ils"_s, 3.65},     {u"lyd"_s, 4.85},     {u"tnd"_s, 3.1},
        {u"mad"_s, 9.9},     {u"dzd"_s, 134.0},    {u"sdg"_s, 600.0},    {u"sos"_s, 571.0},
        {u"djf"_s, 177.7},   {u"kmf"_s, 455.0},    {u"mru"_s, 39.8},     {u"gbp"_s, 0.79},
        {u"eur"_s, 0.92},    {u"jpy"_s, 151.0},    {u"cny"_s, 7.2},      {u"cnh"_s, 7.21},
        {u"inr"_s, 83.4},    {u"cad"_s, 1.36},     {u"aud"_s, 1.52},     {u"chf"_s, 0.9},
        {u"sek"_s, 10.5},    {u"nok"_s, 10.7},     {u"dkk"_s, 6.86},     {u"nzd"_s, 1.66},
        {u"sgd"_s, 1.34},    {u"hkd"_s, 7.82},     {u"krw"_s, 1350.0},   {u"myr"_s, 4.7},
        {u"thb"_s, 36.0},    {u"idr"_s, 15800.0},  {u"php"_s, 56.5},     {u"vnd"_s, 24800.0},
        {u"bdt"_s, 110.0},   {u"pkr"_s, 278.0},    {u"lkr"_s, 300.0},    {u"try"_s, 32.0},
        {u"irr"_s, 42000.0}, {u"afn"_s, 71.0},     {u"rub"_s, 92.0},     {u"uah"_s, 39.0},
        {u"pln"_s, 3.95},    {u"czk"_s, 23.0},     {u"huf"_s, 360.0},    {u"ron"_s, 4.58},
        {u"bgn"_s, 1.8},     {u"rsd"_s, 108.0},    {u"bam"_s, 1.8},      {u"mkd"_s, 56.6},
        {u"all"_s, 95.0},    {u"brl"_s, 5.0},      {u"ars"_s, 870.0},    {u"mxn"_s, 17.0},
        {u"clp"_s, 950.0},   {u"cop"_s, 3900.0},   {u"pen"_s, 3.7},      {u"uyu"_s, 38.5},
        {u"pyg"_s, 7300.0},  {u"zar"_s, 18.6},     {u"ngn"_s, 1300.0},   {u"kes"_s, 130.0},
        {u"ghs"_s, 13.5},    {u"etb"_s, 57.0},     {u"ugx"_s, 3850.0},   {u"tzs"_s, 2550.0},
        {u"rwf"_s, 1290.0},  {u"zmw"_s, 26.0},     {u"mwk"_s, 1730.0},   {u"bwp"_s, 13.7},
        {u"szl"_s, 18.6},    {u"lsl"_s, 18.6},     {u"mur"_s, 46.0},     {u"scr"_s, 13.6},
        {u"mga"_s, 4450.0},  {u"usdt"_s, 1.0},     {u"usdc"_s, 1.0},     {u"dai"_s, 1.0},
        {u"busd"_s, 1.0},    {u"btc"_s, 0.000016}, {u"xbt"_s, 0.000016}, {u"eth"_s, 0.00029},
        {u"xau"_s, 0.00043}, {u"xag"_s, 0.04},
    };
    if (const auto it = known.constFind(code); it != known.cend())
        return it.value();
    // Any other code: a steady made-up figure derived from its letters.
    uint h = 0;
    // Order counts in this hash, and unsigned arithmetic wraps on overflow, so any length of code
    // gives a defined result. For "ada" h goes 97, 97 * 31 + 100 = 3107, 3107 * 31 + 97 = 96414.
    for (const QChar c : code)
        h = h * 31u + c.unicode();
    // The result lies between 0.5 and 200.4 and is never zero, which matters because document()
    // divides by it. For "ada" 96414 % 2000 is 414, which gives 0.5 + 41.4 = 41.9. Changing any of
    // these constants changes the rates of all codes that are not in the table.
    return 0.5 + double(h % 2000) / 10.0;
}

std::optional<QByteArray> CurrencyRates::document(const QString &baseCode, const QDate &day)
{
    // The comparison minds case: "usd" is found, "USD" is not and yields nothing.
    if (!codes().contains(baseCode))
        return std::nullopt;
    const double base = unitsPerDollar(baseCode);
    JsonWriter w;
    w.beginObject();
    w.key("date").text(day.toString(u"yyyy-MM-dd"_s));
    // The base code itself is the key of the rates object. The bytes need a named variable because
    // the string_view only points at them.
    const QByteArray key = baseCode.toLatin1();
    w.key(std::string_view(key.constData(), size_t(key.size()))).beginObject();
    for (const QString &code : codes()) {
        const QByteArray k = code.toLatin1();
        // Both figures are per dollar, so the dollar cancels out: from egp to eur it is 0.92 /
        // 48.5, about 0.018969. The base is in the list too and comes out as 1.
        const double rate = unitsPerDollar(code) / base;
        // Six significant digits are plenty for a rate table.
        w.key(std::string_view(k.constData(), size_t(k.size())))
            .real(QByteArray::number(rate, 'g', 6).toDouble());
    }
    w.endObject();
    w.endObject();
    return w.take();
}

} // namespace backend
