#pragma once

#include "models/json_rules.h"
#include "services/apis/service_result.h"

#include <QMetaType>
#include <QString>
#include <QTest>

#include <optional>
#include <type_traits>

// Marks a key to remove in patched().
inline const QString absentKey = QStringLiteral("<absent>");

// A copy of base with the value at pointer (as "/transactions/0/transaction_id") replaced by the
// given JSON text, or removed when the text is absentKey.
inline Json patched(Json base, const QString &pointer, const QString &jsonText)
{
    const Json::json_pointer ptr(pointer.toStdString());
    if (jsonText == absentKey)
        base.at(ptr.parent_pointer()).erase(ptr.back());
    else
        base[ptr] = Json::parse(jsonText.toStdString());
    return base;
}

inline Json parsed(const QString &jsonText)
{
    return Json::parse(jsonText.toStdString());
}

// How reading a record ends.
enum class ReadOutcome { Value, Format, Type };
Q_DECLARE_METATYPE(ReadOutcome)

// The columns "pointer", "value" (a JSON text, or absentKey) and "outcome" of a table of patched
// replies, and one row of it.
inline void addPatchColumns()
{
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ReadOutcome>("outcome");
}
inline void addPatchRow(const char *name, const char *pointer, const char *value, ReadOutcome outcome)
{
    QTest::newRow(name) << QString::fromLatin1(pointer) << QString::fromUtf8(value) << outcome;
}

// Reads with read (a record's fromJson of a patched reply) and checks that the reading ends as
// outcome: a value, or the rules' format or type error.
template<class Read> void verifyReading(const Read &read, ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::Value:
        read();
        break;
    case ReadOutcome::Format:
        QVERIFY_THROWS_EXCEPTION(JsonRules::FormatError, read());
        break;
    case ReadOutcome::Type:
        QVERIFY_THROWS_EXCEPTION(JsonRules::TypeError, read());
        break;
    }
}

// A field a record read, as a table's text: "none" where it has none.
inline QString opt(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("none");
}
template<class N> QString num(const std::optional<N> &v)
{
    if (!v)
        return QStringLiteral("none");
    if constexpr (std::is_floating_point_v<N>)
        return JsonRules::numberText(*v);
    else
        return QString::number(*v);
}
