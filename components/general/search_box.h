#pragma once

#include <QFrame>

#include <functional>

class QAction;
class QLineEdit;
class TextField;

// A page's search field: a rounded box on the surface colour (42 px high) with a search icon at the
// start and the hint, its text bound to a holder's TextField (bindField): each change typed runs
// edited. With a clear button, a cross stands at the end while the text is not empty and empties
// it. The box follows the theme; the page names the edit (object and accessible name).
// With editBox the line edit itself is the box, padded 12 px, with its border in primary while it
// has focus and the line edit's own clear button (the till).
//
//   auto *search = new SearchBox(bar, &cubit->searchController, u"ابحث..."_s, [cubit] { cubit->getMatch();
//   });
class SearchBox : public QFrame
{
    Q_OBJECT
public:
    struct Look
    {
        bool clearButton = false;
        int height = 42;
        int radius = 12;
        int fontPx = 13;
        int iconPx = 18;
        bool editBox = false;
        double focusBorder = 1.5; // with editBox
    };

    SearchBox(QWidget *parent, TextField *field, const QString &hint, std::function<void()> edited,
              Look look);
    SearchBox(QWidget *parent, TextField *field, const QString &hint, std::function<void()> edited)
        : SearchBox(parent, field, hint, std::move(edited), Look())
    { }

    QLineEdit *edit() const { return m_edit; }
    // While a search is active: the border in the primary colour at 50 % and the icon in primary.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }
    // Null without the clear button.
    QAction *clearAction() const { return m_clear; }

private:
    void applyTheme();

    QLineEdit *m_edit;
    QAction *m_icon;
    QAction *m_clear = nullptr;
    Look m_look;
    bool m_highlighted = false;
};
