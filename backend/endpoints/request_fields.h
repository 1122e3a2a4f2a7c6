#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace backend {

// The named fields of a form or multipart body, decoded as strict UTF-8.
class RequestFields
{
public:
    struct FilePart
    {
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };

    static constexpr int maxFields = 100;

    // Each returns a failure description, or nothing when the body was read.
    std::optional<QString> readUrlEncoded(const QByteArray &body);
    std::optional<QString> readMultipart(const QByteArray &body, const QByteArray &contentType);

    bool has(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    const FilePart *file(const QString &name) const;
    qsizetype size() const { return m_values.size(); }

    static std::optional<QString> strictUtf8(const QByteArray &bytes);

private:
    bool add(const QString &name, const QString &value);

    QHash<QString, QString> m_values;
    QHash<QString, FilePart> m_files;
};

} // namespace backend
