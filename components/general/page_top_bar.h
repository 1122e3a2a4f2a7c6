#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class ProgressArc;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;

// A page's top bar, 64 px high on the surface colour with a border below: in reading order the
// title tile (a white icon on the primary gradient) and the title, whatever the page puts after
// the title, a flexible space, the loading spinner (hidden until setBusy) and the actions.
// An action is a button with a 16 px icon and a 12 px label, 9 px corners: filled is the accent
// behind white, tinted the accent at 10 % behind the accent. The bar follows the theme.
// A profile's bar has a person (a round avatar with the initial, the name over a detail line) in
// place of the tile and the title.
//
//   auto *bar = new PageTopBar(body, u"المنتجات"_s, u"inventory_2"_s);
//   QPushButton *add = bar->addAction(u"add"_s, u"إضافة منتج"_s, u"add"_s, GlobalColors::success,
//                                     PageTopBar::filled, u"products_add"_s);
//   if (add) connect(add, &QPushButton::clicked, ...);   // null: the user may not
class PageTopBar : public QFrame
{
    Q_OBJECT
public:
    enum Style { tinted, filled };
    // The back button: boxed on the card colour (its border primary on hover), outlined (a border,
    // the card colour on hover), or bare (a tool button raised on hover, a 22 px arrow).
    enum BackStyle { boxed, outlined, bare };
    struct PersonLook
    {
        double avatarTint = 0.20; // the primary colour's opacity behind the initial
        int initialPx = 17;
    };
    struct Look
    {
        bool shadow = false; // a soft shadow under the bar
        int shadowBlur = 14;
        int spacing = 10; // between the bar's items
        int titleWidth = 0; // the tile and the title in a box this wide (the till); 0: as wide as they are
    };

    PageTopBar(QWidget *parent, const QString &title, const QString &iconName, Look look);
    PageTopBar(QWidget *parent, const QString &title, const QString &iconName)
        : PageTopBar(parent, title, iconName, Look())
    { }

    // Adds an action at the end of the bar, named name (its object name). With a permission key,
    // the action exists only for a user who passes its test (userMay); otherwise nothing is
    // added and the result is null.
    QPushButton *addAction(const QString &name, const QString &label, const QString &iconName,
                           const QColor &accent, Style style, const QString &permission = {});
    // The same button, placed after the title and what stands there already.
    QPushButton *addActionAfterTitle(const QString &name, const QString &label, const QString &iconName,
                                     const QColor &accent, Style style, const QString &permission = {});
    // A back button before the title tile: an arrow pointing right, the way back on a right-to-left
    // page, named "رجوع"; the page connects its click.
    QAbstractButton *addBackButton(const QString &name, BackStyle style = boxed);
    // Hides the tile and the title and puts the person in their place, before anything after the
    // title: a 40 px avatar with the initial (topAvatar), the name (topName, 16 px bold) over the
    // detail (12 px, secondary text). Call once, before addAfterTitle.
    void setPerson(const QString &initial, const QString &name, const QString &detail, PersonLook look);
    QLabel *avatar() const { return m_avatar; }
    QLabel *personName() const { return m_name; }
    QLabel *personDetail() const { return m_detail; }
    // Puts a widget (a pill) at the far end, after the actions, centred on the bar's height unless
    // told otherwise (no alignment: the widget takes the bar's height).
    void addAtEnd(QWidget *widget, Qt::Alignment alignment = Qt::AlignVCenter);
    // Puts a gap at the far end.
    void addSpacingAtEnd(int px);
    // Puts a widget (a badge) or a gap after the title and what stands there already. A widget
    // with a stretch takes the room of the flexible space.
    void addAfterTitle(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
    void addSpacingAfterTitle(int px);
    // Restyles an action of this bar as filled or tinted.
    void setStyle(QPushButton *action, Style style);

    // Shows or hides the spinner (20 px, stroke 2, light primary).
    void setBusy(bool busy);
    ProgressArc *spinner() const { return m_spinner; }
    QLabel *titleLabel() const { return m_title; }
    QList<QPushButton *> actions() const;

private:
    struct Action
    {
        QPushButton *button;
        QString icon;
        QColor accent;
        Style style;
    };
    QPushButton *makeAction(const QString &name, const QString &label, const QString &iconName,
                            const QColor &accent, Style style);
    void styleAction(const Action &action);
    void applyTheme();

    QHBoxLayout *m_row;
    QLabel *m_tile;
    QLabel *m_title;
    QAbstractButton *m_back = nullptr;
    BackStyle m_backStyle = boxed;
    QLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_detail = nullptr;
    ProgressArc *m_spinner;
    int m_afterTitle; // where the next widget after the title goes
    QList<Action> m_actions;
};
