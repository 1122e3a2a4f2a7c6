#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// A modal dialog inside the window: a dimmed layer over the whole window with a card in the
// middle (on GlobalColors::card, corners of radius 20, right to left), as tall as its content needs
// at the width it gets. A dismissible one closes on a tap outside the card and on Escape. open()
// returns at once, so tests never block on it. A screen reader finds it as a dialog.
class AppDialog : public QWidget
{
    Q_OBJECT
public:
    AppDialog(QWidget *context, bool dismissible);

    QFrame *card() const { return m_card; }
    // Title row, content column and action row of the card, top to bottom.
    QHBoxLayout *titleRow() const { return m_title; }
    QVBoxLayout *content() const { return m_content; }
    QHBoxLayout *actions() const { return m_actions; }
    bool isDismissible() const { return m_dismissible; }

    // Puts a 36 px tile (titleTile) with the icon in light primary and the title (dialogTitle, plain
    // text) in the title row; the dialog styles both.
    void addTitleWithTile(const QString &iconName, const QString &title);
    QLabel *titleTile() const { return m_titleTile; }
    QLabel *titleLabel() const { return m_titleLabel; }
    // Puts a scrolling form in the content: a frameless scroll area (dialogScroll, no sideways bar)
    // whose body (dialogBody) is the column returned, with these margins and spacing.
    QVBoxLayout *addScrollingForm(int spacing, const QMargins &margins = {});
    QScrollArea *formScroll() const { return m_formScroll; }

    // Names the dialog by its title and describes it by its text: what a screen reader says when
    // the dialog opens and takes the focus. Every confirmation calls it with its whole question.
    void describeAs(const QString &title, const QString &text);

    // Shows the dialog and gives it the focus.
    void open();
    // Hides the dialog and deletes it later; emits closed once. The focus inside it goes back to the
    // control that held it at open(), where that can still take it.
    void dismiss();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go round the dialog's controls; a control that is disabled or hidden hands
    // the focus on inside the dialog (FocusMoves).
    bool focusNextPrevChild(bool next) override;

private:
    QFrame *m_card;
    QHBoxLayout *m_title;
    QVBoxLayout *m_content;
    QHBoxLayout *m_actions;
    QLabel *m_titleTile = nullptr;
    QLabel *m_titleLabel = nullptr;
    QScrollArea *m_formScroll = nullptr;
    QPointer<QWidget> m_opener;
    bool m_dismissible;
    bool m_closed = false;
};
