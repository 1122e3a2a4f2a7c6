#pragma once

#include <QObject>
#include <QString>

// A form value owned by a state holder; a page binds an input widget to it.
class TextField : public QObject
{
    Q_OBJECT
public:
    explicit TextField(QString text = {}, QObject *parent = nullptr)
        : QObject(parent)
        , m_text(std::move(text))
    { }

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged(m_text);
    }
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
