#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace backend {

// The signed-in user behind a request's bearer token.
struct AuthUser
{
    qint64 id = 0;
    qint64 shopId = 0;
    QString type;
    QString name;
    QStringList permissions;

    bool isOwner() const { return type == QStringLiteral("owner"); }
    bool has(const QString &key) const { return isOwner() || permissions.contains(key); }
    bool hasAny(const QStringList &keys) const
    {
        if (keys.isEmpty() || isOwner())
            return true;
        for (const QString &k : keys)
            if (permissions.contains(k))
                return true;
        return false;
    }

    // The twenty keys a user's permission text may hold.
    static const QStringList &allKeys();
    static QStringList splitKeys(const QString &text);
};

} // namespace backend
