#pragma once

#include <QStackedWidget>
#include <QString>

class ProgressArc;
class QLabel;

// Where a page's list stands: the list itself (page 0), a centred spinner while the list is empty
// and loading (page 1, 36 px, stroke 3, primary), or the empty state (page 2): a large faded icon
// (or, with a badge size, the icon in the primary colour on a circle tinted with it), a title and a
// hint below it, centred. The texts follow the theme.
//
//   auto *states = new ListStates(parent, view, {.icon = u"people"_s, .title = u"لا يوجد موظفون"_s});
//   states->showFor(model->rowCount(), loading);
class ListStates : public QStackedWidget
{
    Q_OBJECT
public:
    struct Empty
    {
        QString icon;
        int iconPx = 56;
        QString title;
        QString hint;
        int stretchBelow = 1; // the room below the texts against the room above (1)
        int badgePx = 0; // the tinted circle's diameter; 0: the faded icon alone
    };

    // content becomes page 0; emptyName is the empty page's object name.
    ListStates(QWidget *parent, QWidget *content, Empty empty, const QString &emptyName = {});

    // Another empty state (a page whose tabs list different kinds); nothing changes when it is the same.
    void setEmpty(const Empty &empty);
    // The list when it has rows, else the spinner while loading, else the empty state.
    void showFor(qsizetype rows, bool loading);
    enum Page { list, spinner, empty };
    Page page() const { return Page(currentIndex()); }
    QWidget *emptyPage() const { return m_empty; }
    QLabel *emptyIcon() const { return m_icon; }

    // Puts an empty state's icon in label as an Empty with these values shows it (a page's own
    // empty panel beside one of these); again on a theme switch.
    static void showIcon(QLabel *label, const QString &icon, int iconPx, int badgePx);

private:
    void applyTheme();

    Empty m_look;
    ProgressArc *m_spinner;
    QWidget *m_empty;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_hint;
};
