#include "services/time_helper.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// ISO 8601 date and time, "T" or a space between them. The fields are taken as written: a zone
// designator is dropped and the rest is read as UTC, so no local-time rule (a DST gap) moves them.
std::optional<QDateTime> parseAsWritten(const QString &text)
{
    constexpr qsizetype dateLength = 10; // YYYY-MM-DD
    QString time = u"00:00"_s;
    if (text.size() > dateLength) {
        const QChar separator = text.at(dateLength);
        if (separator != u'T' && separator != u' ')
            return std::nullopt;
        static const QRegularExpression zone(u"(?:[Zz]|[+-]\\d{2}(?::?\\d{2})?)$"_s);
        time = text.mid(dateLength + 1).remove(zone);
    }
    const auto parsed = QDateTime::fromString(text.left(dateLength) + u'T' + time + u'Z', Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

TimeParser::TimeParser(QString dateTime)
    : _dateTime(std::move(dateTime))
{ }

QString TimeParser::longFormat() const
{
    const auto parsed = parseAsWritten(_dateTime);
    if (!parsed)
        return u"غير محدد"_s;

    const QDate date = parsed->date();
    const int hour = parsed->time().hour();
    // 12:00 to 12:59 is afternoon; midnight to 00:59 stays morning and shows 00.
    const QString mark = hour >= 12 ? u"م"_s : u"ص"_s;
    const int shownHour = hour > 12 ? hour - 12 : hour;
    const auto twoDigits = [](int v) {
        return u"%1"_s.arg(v, 2, 10, QChar(u'0'));
    };

    return u"%1 %2:%3 %4/%5/%6"_s.arg(mark, twoDigits(shownHour), twoDigits(parsed->time().minute()),
                                      QString::number(date.year()), QString::number(date.month()),
                                      QString::number(date.day()));
}
