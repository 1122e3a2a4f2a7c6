#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

// A navigation item of the title bar: icon, label and, while active, a dot.
class AppBarNavItem : public QAbstractButton
{
    Q_OBJECT
public:
    AppBarNavItem(std::function<QPixmap(const QColor &, int)> icon, const QString &label, bool isActive,
                  std::function<void()> onTap, QWidget *parent);

    bool isActive() const { return m_active; }
    bool hovered() const { return m_hover; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    std::function<QPixmap(const QColor &, int)> m_icon;
    bool m_active;
    bool m_hover = false;
    QVariantAnimation _ctrl;
};

// A round window button that shows its icon and a glow while hovered.
class WindowControl : public QAbstractButton
{
    Q_OBJECT
public:
    WindowControl(const QColor &colour, const QString &icon, const QString &accessibleName,
                  std::function<void()> onTap, QWidget *parent);
    bool hovered() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QColor m_colour;
    QString m_iconName;
    bool m_hover = false;
};

// The dark/light capsule with its moving knob.
class ThemeSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ThemeSwitch(QWidget *parent);
    // Follows the theme holder, animating the knob.
    void setDark(bool dark);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_dark = true;
    QVariantAnimation m_anim;
};

// The title bar in place of the system's: drag, window buttons, logo, theme switch, user chip,
// navigation and settings.
class MyAppBar : public QWidget
{
    Q_OBJECT
public:
    MyAppBar(int currentIndex, std::function<void(int)> onPageChange, QWidget *parent);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_index; }

    // The chip's name text for a window of the given width.
    static QString chipName(const std::optional<QString> &name, int windowWidth);
    static QString chipLetter(const std::optional<QString> &name);

    static void _drag(QWidget *context);
    static void _close();
    static void _toggle();
    static void _maximize();
    static void _minimize();
    static void _restore();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    void render();

    int m_index;
    std::function<void(int)> m_onPageChange;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_chipName = nullptr;
    QWidget *m_chip = nullptr;
    ThemeSwitch *m_switch = nullptr;
    QList<AppBarNavItem *> m_items;
};
