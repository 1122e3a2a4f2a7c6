/*
 * Lays text out in a QTextDocument and paints that document as a widget whose height follows its
 * width. The setters for text, line height and alignment go through rebuild, which fills m_doc
 * anew from the members and the widget's font and direction; the colour is applied only while
 * painting. Measuring and painting share the one mutable document, so heightForWidth puts its text
 * width back afterwards.
 */
#include "components/general/text_block.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>

TextBlock::TextBlock(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_doc.setDocumentMargin(0);
    rebuild();
}

void TextBlock::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    rebuild();
}

void TextBlock::setLineHeight(double factor)
{
    m_lineHeight = factor;
    rebuild();
}

void TextBlock::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    rebuild();
}

void TextBlock::rebuild() const
{
    m_doc.clear();
    m_doc.setDefaultFont(font());
    QTextOption option = m_doc.defaultTextOption();
    option.setTextDirection(layoutDirection());
    option.setAlignment(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_doc.setDefaultTextOption(option);
    QTextCursor cursor(&m_doc);
    QTextBlockFormat block;
    // The format takes a percentage: a factor of 1.5 becomes 150.
    block.setLineHeight(m_lineHeight * 100.0, QTextBlockFormat::ProportionalHeight);
    block.setAlignment(m_alignment);
    block.setLayoutDirection(layoutDirection());
    // Set before the text goes in, so the paragraphs that line breaks start take over the line
    // height and the alignment.
    cursor.setBlockFormat(block);
    // insertText keeps the text as it is: no markup is read from it.
    cursor.insertText(m_text);
    m_doc.setTextWidth(width() > 0 ? width() : 320);
    const_cast<TextBlock *>(this)->updateGeometry();
    const_cast<TextBlock *>(this)->update();
}

int TextBlock::heightForWidth(int width) const
{
    // Measures at the asked width, then returns to the widget's own: at 300 px wide, asking for
    // 200 wraps at 200 and goes back to 300.
    m_doc.setTextWidth(width);
    const int h = qCeil(m_doc.size().height());
    m_doc.setTextWidth(this->width() > 0 ? this->width() : width);
    return h;
}

QSize TextBlock::sizeHint() const
{
    // 480 px caps the hint, so a long text asks for more lines instead of more width.
    const int w = qMin(qCeil(m_doc.idealWidth()) + 1, 480);
    return {w, heightForWidth(w)};
}

QSize TextBlock::minimumSizeHint() const
{
    return {60, heightForWidth(60) > 0 ? fontMetrics().height() : 0};
}

void TextBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_doc.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_colour);
    m_doc.documentLayout()->draw(&p, context);
}

void TextBlock::changeEvent(QEvent *event)
{
    // rebuild copied the font and the direction into the document, so a change of either has to be
    // copied again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
    QWidget::changeEvent(event);
}

void TextBlock::resizeEvent(QResizeEvent *)
{
    m_doc.setTextWidth(width());
}
