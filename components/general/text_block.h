#pragma once

#include <QColor>
#include <QString>
#include <QTextDocument>
#include <QWidget>

// Wrapped text with a chosen line height, always taken as plain text (texts from the backend are
// never read as markup). Screen readers find it by its text.
class TextBlock : public QWidget
{
    Q_OBJECT
public:
    explicit TextBlock(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // A multiple of the font's line height, 1.0 for single spacing.
    void setLineHeight(double factor);
    void setColour(const QColor &colour);
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild() const;

    QString m_text;
    double m_lineHeight = 1.0;
    QColor m_colour = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    mutable QTextDocument m_doc;
};
