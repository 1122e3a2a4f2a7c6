/*
 * Validates a reply of the rate service without storing a rate: the nested calls matter for the
 * exceptions they throw, and the objects returned are empty. The reply is searched for a table
 * under the base code, and that table must hold a readable number for each key of rateKeys(). One
 * missing or unreadable rate fails the whole reply, while extra keys in the table go unnoticed.
 */
#include "models/currency_api_model.h"

#include "models/json_rules.h"

#include <cmath>

using namespace JsonRules;

const QList<std::string_view> &CurrencyModel::rateKeys()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. A key added here becomes mandatory in every table, and the order decides which
    // missing key an error names first.
    static const QList<std::string_view> keys {
        "1inch", "aave", "ada",  "aed",  "afn",  "agix",  "akt",   "algo", "all",   "amd",  "amp",  "ang",
        "aoa",   "ape",  "apt",  "ar",   "arb",  "ars",   "atom",  "ats",  "aud",   "avax", "awg",  "axs",
        "azm",   "azn",  "bake", "bam",  "bat",  "bbd",   "bch",   "bdt",  "bef",   "bgn",  "bhd",  "bif",
        "bmd",   "bnb",  "bnd",  "bob",  "brl",  "bsd",   "bsv",   "bsw",  "btc",   "btg",  "btn",  "btt",
        "busd",  "bwp",  "byn",  "byr",  "bzd",  "cad",   "cake",  "cdf",  "celo",  "cfx",  "chf",  "chz",
        "clp",   "cnh",  "cny",  "comp", "cop",  "crc",   "cro",   "crv",  "cspr",  "cuc",  "cup",  "cve",
        "cvx",   "cyp",  "czk",  "dai",  "dash", "dcr",   "dem",   "dfi",  "djf",   "dkk",  "doge", "dop",
        "dot",   "dydx", "dzd",  "eek",  "egld", "egp",   "enj",   "eos",  "ern",   "esp",  "etb",  "etc",
        "eth",   "eur",  "eurc", "fei",  "fil",  "fim",   "fjd",   "fkp",  "flow",  "flr",  "frax", "frf",
        "ftt",   "gala", "gbp",  "gel",  "ggp",  "ghc",   "ghs",   "gip",  "gmd",   "gmx",  "gnf",  "gno",
        "grd",   "grt",  "gt",   "gtq",  "gusd", "gyd",   "hbar",  "hkd",  "hnl",   "hnt",  "hot",  "hrk",
        "ht",    "htg",  "huf",  "icp",  "idr",  "iep",   "ils",   "imp",  "imx",   "inj",  "inr",  "iqd",
        "irr",   "isk",  "itl",  "jep",  "jmd",  "jod",   "jpy",   "kas",  "kava",  "kcs",  "kda",  "kes",
        "kgs",   "khr",  "klay", "kmf",  "knc",  "kpw",   "krw",   "ksm",  "kwd",   "kyd",  "kzt",  "lak",
        "lbp",   "ldo",  "leo",  "link", "lkr",  "lrc",   "lrd",   "lsl",  "ltc",   "ltl",  "luf",  "luna",
        "lunc",  "lvl",  "lyd",  "mad",  "mana", "mbx",   "mdl",   "mga",  "mgf",   "mina", "mkd",  "mkr",
        "mmk",   "mnt",  "mop",  "mro",  "mru",  "mtl",   "mur",   "mvr",  "mwk",   "mxn",  "mxv",  "myr",
        "mzm",   "mzn",  "nad",  "near", "neo",  "nexo",  "nft",   "ngn",  "nio",   "nlg",  "nok",  "npr",
        "nzd",   "okb",  "omr",  "one",  "op",   "ordi",  "pab",   "paxg", "pen",   "pepe", "pgk",  "php",
        "pkr",   "pln",  "pol",  "pte",  "pyg",  "qar",   "qnt",   "qtum", "rol",   "ron",  "rpl",  "rsd",
        "rub",   "rune", "rvn",  "rwf",  "sand", "sar",   "sbd",   "scr",  "sdd",   "sdg",  "sek",  "sgd",
        "shib",  "shp",  "sit",  "skk",  "sle",  "sll",   "snx",   "sol",  "sos",   "spl",  "srd",  "srg",
        "std",   "stn",  "stx",  "sui",  "svc",  "syp",   "szl",   "thb",  "theta", "tjs",  "tmm",  "tmt",
        "tnd",   "ton",  "top",  "trl",  "trx",  "ttd",   "tusd",  "tvd",  "twd",   "twt",  "tzs",  "uah",
        "ugx",   "uni",  "usd",  "usdc", "usdd", "usdp",  "usdt",  "uyu",  "uzs",   "val",  "veb",  "ved",
        "vef",   "ves",  "vet",  "vnd",  "vuv",  "waves", "wemix", "woo",  "wst",   "xaf",  "xag",  "xau",
        "xaut",  "xbt",  "xcd",  "xcg",  "xch",  "xdc",   "xdr",   "xec",  "xem",   "xlm",  "xmr",  "xof",
        "xpd",   "xpf",  "xpt",  "xrp",  "xtz",  "yer",   "zar",   "zec",  "zil",   "zmk",  "zmw",  "zwd",
        "zwg",   "zwl",
    };
    return keys;
}

double CurrencyModel::toDouble(const Json &value)
{
    // Going through the text form lets a number and a text holding one read alike: 1.5 and "1.5"
    // both give 1.5.
    const QString text = textForm(value);
    const auto number = parseReal(text);
    if (!number)
        throw FormatError("a rate is not a number: " + text.toStdString());
    // Infinity and NaN have no decimals to round, so they are returned before the formatting step.
    if (!std::isfinite(*number))
        return *number;
    // Rounds by printing three decimals and parsing them back: 30.90567 becomes "30.906", then
    // 30.906. A rate as small as 0.0004 prints as "0.000" and ends up as 0.
    return parseReal(QString::number(*number, 'f', 3)).value_or(0.0);
}

CurrencyModel CurrencyModel::fromJson(const Json &json)
{
    requireObject(json, "the rates table");
    for (const std::string_view key : rateKeys()) {
        const auto it = json.find(std::string(key));
        if (it == json.end())
            throw FormatError("the rates table lacks \"" + std::string(key) + "\"");
        // Only the exception matters; the number itself is discarded.
        toDouble(*it);
    }
    return {};
}

CurrencyApiModel CurrencyApiModel::fromJson(const QString &baseCode, const Json &json)
{
    requireObject(json, "the rates reply");
    // Tables are keyed in lower case, so "USD" has to be looked up as "usd".
    const std::string base = baseCode.toLower().toStdString();
    optionalText(json, "date");
    // When optionalObject() gives no table for the base, the reply is accepted with no rate
    // checked.
    if (const Json *rates = optionalObject(json, base))
        CurrencyModel::fromJson(*rates);
    return {};
}
