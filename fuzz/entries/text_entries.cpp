#include "fuzz/entries/fuzz_entries.h"

#include "models/json_rules.h"
#include "services/time_helper.h"

#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace FuzzEntries {

namespace {

QString textOf(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The number forms promise to read back to the value they were made from; a broken promise is a
// fault like a crash.
void checkRoundTrip(double value)
{
    const QString text = JsonRules::numberText(value);
    const auto back = JsonRules::parseReal(text);
    if (!back || (std::isnan(value) ? !std::isnan(*back) : *back != value))
        std::abort();
    JsonRules::moneyText(value);
}

} // namespace

void timeText(const std::uint8_t *data, std::size_t size)
{
    TimeParser(textOf(data, size)).longFormat();
}

// Input: a text for the readers; its first eight bytes also give a double's bits for the writers.
void numberText(const std::uint8_t *data, std::size_t size)
{
    const QString text = textOf(data, size);
    if (const auto real = JsonRules::parseReal(text))
        checkRoundTrip(*real);
    if (const auto whole = JsonRules::parseWhole(text)) {
        if (JsonRules::parseWhole(QString::number(*whole)) != whole)
            std::abort();
    }
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        checkRoundTrip(value);
    }
}

} // namespace FuzzEntries
