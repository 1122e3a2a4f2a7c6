/*
 * Declares a layout whose height depends on the width it is given, so its size hint covers just
 * the largest item and the real height comes from heightForWidth.
 */
#pragma once

#include <QLayout>
#include <QList>

// Items in rows that wrap, in the reading direction of the parent widget.
class FlowLayout : public QLayout
{
public:
    FlowLayout(QWidget *parent, int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool testOnly) const;

    // Items still held are deleted with the layout; takeAt passes ownership to its caller.
    QList<QLayoutItem *> m_items;
    int m_spacing;
};
