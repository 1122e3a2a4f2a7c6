#pragma once

#include "services/apis/service_result.h"

#include <QMetaType>
#include <QString>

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
