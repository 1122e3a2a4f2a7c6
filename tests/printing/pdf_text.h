#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

#include <optional>

// What poppler's tools read from a PDF. pdftotext gives Arabic as presentation forms, sometimes
// with blanks inside words and punctuation moved across a number, so texts are compared as
// "skeletons": NFKC, without blanks, bidi marks, vowel signs and punctuation.
namespace PdfText {

inline QString run(const QString &program, QStringList arguments, const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(pdf);
    file.flush();
    arguments.replace(arguments.indexOf(QStringLiteral("FILE")), file.fileName());
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString skeleton(const QString &text)
{
    static const QRegularExpression dropped(
        QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{064B}-\\x{0652}\\x{"
                       "0640}:()%\\x{060C},]"));
    return text.normalized(QString::NormalizationForm_KC).remove(dropped);
}

// The page's visual lines, each as a skeleton; empty lines left out.
inline QStringList lines(const QByteArray &pdf)
{
    QStringList result;
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), QStringLiteral("FILE"), QStringLiteral("-")}, pdf);
    for (const QString &line : text.split(u'\n')) {
        const QString s = skeleton(line);
        if (!s.isEmpty())
            result.append(s);
    }
    return result;
}

// The first line holding the label, or none.
inline std::optional<QString> lineWith(const QStringList &lines, const QString &label)
{
    const QString key = skeleton(label);
    for (const QString &line : lines) {
        if (line.contains(key))
            return line;
    }
    return std::nullopt;
}

inline bool contains(const QStringList &lines, const QString &text)
{
    return lineWith(lines, text).has_value();
}

struct Info
{
    int pages = 0;
    QSizeF size; // points
};

inline Info info(const QByteArray &pdf)
{
    const QString text = run(QStringLiteral("pdfinfo"), {QStringLiteral("FILE")}, pdf);
    Info result;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    if (const auto m = pages.match(text); m.hasMatch())
        result.pages = m.captured(1).toInt();
    if (const auto m = size.match(text); m.hasMatch())
        result.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    return result;
}

// The top edges (points from the page's top) of the words of the bounding-box listing whose
// skeleton is the given word, in listing order. Poppler lists Arabic glyph by glyph, so this finds
// numbers and Latin words only.
inline QList<double> wordTops(const QByteArray &pdf, const QString &word)
{
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("FILE"), QStringLiteral("-")}, pdf);
    static const QRegularExpression entry(
        QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    const QString key = skeleton(word);
    QList<double> tops;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (skeleton(m.captured(2)) == key)
            tops.append(m.captured(1).toDouble());
    }
    return tops;
}

} // namespace PdfText
