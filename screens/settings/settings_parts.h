#pragma once

#include "components/general/choice_button.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// The settings page's own widgets; the cards are built from them by SettingsScreen2.

// A rounded card with a border and a faint shadow, on the surface colour.
class SettingsCardFrame : public QFrame
{
    Q_OBJECT
public:
    explicit SettingsCardFrame(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One entry of the sidebar's section list; the shown one is highlighted, changes fade over 180 ms.
class SettingsNavEntry : public ChoiceButton
{
    Q_OBJECT
public:
    SettingsNavEntry(const QString &icon, const QString &title, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A tappable row of an action card: icon on a tinted square, title over subtitle, chevron.
class SettingsActionRow : public QAbstractButton
{
    Q_OBJECT
public:
    SettingsActionRow(const QString &icon, const QColor &color, const QString &title, const QString &subtitle,
                      QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QColor _color;
    QString _subtitle;
};

// A square with the accent gradient (accent to light accent) and rounded corners; optionally a
// soft accent glow around it.
class GradientTile : public QWidget
{
    Q_OBJECT
public:
    GradientTile(int size, int radius, QWidget *parent, int glow = 0);
    void setPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _size;
    int _radius;
    int _glow;
    QPixmap _pixmap;
};
