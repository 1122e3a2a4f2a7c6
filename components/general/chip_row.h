#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

// A row of filter chips, one of them chosen. A chosen chip has its accent at 15 % behind, a border
// in the accent (at borderTint) and a bold label in the accent (or chosenInk); the others have the
// surface colour (or none), a 1 px border and secondary text. A change of the chosen chip fades over
// fadeMs (180 ms unless the look says otherwise), or shows at once.
// A tap emits picked; the page decides and calls setChosen. Each chip carries the properties
// "title" (its text) and "selected".
//
//   auto *chips = new ChipRow(bar, u"statusChip"_s, {.chipHeight = 36, .radius = 18, ...});
//   chips->setChips({u"الكل"_s, u"نشط"_s}, [](const QString &t) { return accentOf(t); });
//   connect(chips, &ChipRow::picked, this, [this](const QString &t) { ... });
class ChipRow : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        int chipHeight = 34;
        int radius = 17;
        int padding = 14; // left and right, in px
        double borderTint = 1.0; // the accent's opacity in a chosen chip's border
        double chosenBorder = 1.0; // a chosen chip's border width
        QColor chosenInk = {}; // a chosen chip's label; the accent when invalid
        bool scrolls = false; // a line that scrolls sideways, 40 px high; else a plain row
        bool barAlwaysOn = false; // a scrolling line shows its scroll bar even when all chips fit
        int lineHeight = 40; // a scrolling line's height; 0: the height the row is given
        int fontPx = 12;
        bool clearIdle = false; // the chips not chosen have no fill
        bool centred = false; // the chips in the middle of the row; else at its start
        bool fades = true; // a change of the chosen chip fades; else it shows at once
        int fadeMs = 180; // how long that fade takes
    };

    ChipRow(QWidget *parent, const QString &chipName, Look look);

    // Builds the chips anew when the titles differ from the current ones. accent gives a chip's
    // colour (primary for all when empty).
    void setChips(const QStringList &titles, std::function<QColor(const QString &)> accent = {});
    // Gives each chip a 16 px icon before its label, in the label's colour (icon names a Material
    // icon for a title); call before setChips.
    void setIcons(std::function<QString(const QString &)> icon) { m_icon = std::move(icon); }
    // Marks the chip with this title as chosen (none when no chip has it).
    void setChosen(const QString &title);
    QList<QPushButton *> chips() const { return m_chips; }
    QStringList titles() const { return m_titles; }

signals:
    void picked(const QString &title);

private:
    void style(QPushButton *chip, double level);
    void applyTheme();

    QString m_chipName;
    Look m_look;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_row;
    QList<QPushButton *> m_chips;
    QStringList m_titles;
    QString m_chosen;
    std::function<QColor(const QString &)> m_accent;
    std::function<QString(const QString &)> m_icon;
};
