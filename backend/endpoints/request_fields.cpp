/*
 * Turns a form or multipart request body into named text fields and file parts. readUrlEncoded()
 * and readMultipart() split the raw bytes, decode names and text values through strictUtf8(), and
 * store text through add(), which keeps the first value of a name and enforces the field limit.
 * File contents stay raw bytes. Both readers stop at the first fault and return its description;
 * fields stored before it remain, so the caller must check the result before using them.
 */
#include "backend/endpoints/request_fields.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// The value of a parameter in a header such as: form-data; name="a"; filename="b.png"
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray p = piece.trimmed();
        const qsizetype eq = p.indexOf('=');
        // The name in the header is lowered before comparing, so callers must pass theirs in lower
        // case. Pieces without an equals sign, such as form-data, are passed over.
        if (eq <= 0 || p.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

} // namespace

std::optional<QString> RequestFields::strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on this conversion to QString, so it has to come before hasError() is
    // asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool RequestFields::add(const QString &name, const QString &value)
{
    // Checked before the duplicate test: once 100 names are stored, even a repeated one is
    // refused.
    if (m_values.size() >= maxFields)
        return false;
    // The first occurrence of a name counts.
    if (!m_values.contains(name))
        m_values.insert(name, value);
    return true;
}

// The pointer leads into m_files and lasts only until that hash is changed or destroyed.
const RequestFields::FilePart *RequestFields::file(const QString &name) const
{
    const auto it = m_files.constFind(name);
    return it == m_files.cend() ? nullptr : &it.value();
}

std::optional<QString> RequestFields::readUrlEncoded(const QByteArray &body)
{
    // An empty body is a valid request with no fields.
    if (body.isEmpty())
        return std::nullopt;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // Splits at the first equals sign, so "a=b=c" gives the value "b=c"; a pair without one
        // becomes a name with an empty value.
        const qsizetype eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Plus signs must turn into spaces before percent decoding, or an encoded plus would be
        // lost: "a+b%2Bc" becomes "a b+c".
        k.replace('+', ' ');
        v.replace('+', ' ');
        const auto key = strictUtf8(QByteArray::fromPercentEncoding(k));
        const auto value = strictUtf8(QByteArray::fromPercentEncoding(v));
        if (!key || !value)
            return u"malformed UTF-8 in a form field"_s;
        if (!add(*key, *value))
            return u"too many form fields"_s;
    }
    return std::nullopt;
}

std::optional<QString> RequestFields::readMultipart(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        return u"multipart body without a boundary"_s;
    const QByteArray delimiter = "--" + boundary;

    // Anything before the first delimiter is skipped.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return u"multipart body without its boundary"_s;
    int parts = 0;
    while (true) {
        // On each pass pos stands at the first dash of a delimiter; the two bytes after it tell
        // whether a part follows or the body ends. Bytes after the closing delimiter are ignored.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return std::nullopt; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return u"malformed multipart delimiter"_s;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0 || headersEnd - pos > 8192)
            return u"malformed multipart part headers"_s;
        const QByteArray headerBlock = body.mid(pos, headersEnd - pos);
        const qsizetype contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is not part of the
        // content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        if (next < 0)
            return u"multipart part without an end"_s;
        // Counts files and repeated names too, which the limit in add() does not see.
        if (++parts > maxFields)
            return u"too many multipart parts"_s;

        QByteArray disposition;
        QByteArray partType;
        for (const QByteArray &line : headerBlock.split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = l.mid(colon + 1).trimmed();
            else if (name == "content-type")
                partType = l.mid(colon + 1).trimmed();
        }
        const auto name = strictUtf8(headerParameter(disposition, "name"));
        if (!name || name->isEmpty() || name->size() > 100)
            return u"multipart part without a name"_s;
        const QByteArray content = body.mid(contentStart, next - contentStart);
        // The presence of a file name makes a part a file. A file name that is not valid UTF-8 is
        // stored as empty rather than failing the request, and the first file of a name is kept.
        if (disposition.contains("filename=")) {
            const auto fileName = strictUtf8(headerParameter(disposition, "filename"));
            if (!m_files.contains(*name))
                m_files.insert(*name, FilePart {fileName.value_or(QString()), partType, content});
        } else {
            const auto value = strictUtf8(content);
            if (!value)
                return u"malformed UTF-8 in a multipart field"_s;
            if (!add(*name, *value))
                return u"too many multipart parts"_s;
        }
        // Steps over the line break onto the dashes of the delimiter, where the next pass expects
        // pos.
        pos = next + 2;
    }
}

} // namespace backend
