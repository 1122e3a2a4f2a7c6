#pragma once

#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

// A filter chip: icon and text, its selected look fading in and out over 180 ms.
class EmployeeTxChip : public QAbstractButton
{
    Q_OBJECT
public:
    EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent);

    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_chosen = false;
    double m_level = 0; // 0 plain, 1 selected
    QVariantAnimation *m_anim;
};
