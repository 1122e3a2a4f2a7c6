/*
 * Shows a list of titles as push buttons and draws each from a level between 0 (idle) and 1
 * (chosen). A click only emits picked; the look changes when the owner answers with setChosen,
 * which moves the level at once or through an animation. The properties "title" and "level" on
 * each chip are the state that setChosen, style and applyTheme share, so a theme change can redraw
 * the chips without rebuilding them.
 */
#include "components/general/chip_row.h"

#include "components/general/accessibility.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/row_fade.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace {

// Levels at or past the ends give the exact end colour; only those strictly between are mixed.
QColor between(const QColor &from, const QColor &to, double level)
{
    return level <= 0 ? from : level >= 1 ? to : RowFade::mix(from, to, level);
}

} // namespace

ChipRow::ChipRow(QWidget *parent, const QString &chipName, Look look)
    : QWidget(parent)
    , m_chipName(chipName)
    , m_look(look)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *line = this;
    if (look.scrolls) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(u"chipsScroll"_s);
        if (look.lineHeight > 0)
            m_scroll->setFixedHeight(look.lineHeight);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Tab stops at the chips, not at the nameless frame around them.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setWidgetResizable(true);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setHorizontalScrollBarPolicy(look.barAlwaysOn ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAsNeeded);
        line = new QWidget(m_scroll);
        line->setObjectName(u"chipsLine"_s);
        m_row = new QHBoxLayout(line);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_scroll->setWidget(line);
        outer->addWidget(m_scroll);
    } else {
        m_row = outer;
    }
    m_row->setSpacing(8);
    // With a stretch on both sides the chips sit in the middle; with the trailing one alone they
    // gather at the start. setChips relies on these positions when it inserts.
    if (look.centred)
        m_row->addStretch(1);
    m_row->addStretch(1);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

void ChipRow::setChips(const QStringList &titles, std::function<QColor(const QString &)> accent)
{
    // Stored before the early return: with unchanged titles the chips are kept, and take the new
    // accent the next time they are styled.
    m_accent = std::move(accent);
    if (titles == m_titles)
        return;
    m_titles = titles;
    // Deleting a chip also takes it out of the layout, so only the stretches remain and the insert
    // positions below count from the start again.
    qDeleteAll(m_chips);
    m_chips.clear();
    QWidget *line = m_scroll ? m_scroll->widget() : this;
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles.at(i);
        auto *chip = new QPushButton(title, line);
        chip->setObjectName(m_chipName);
        chip->setFixedHeight(m_look.chipHeight);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("title", title);
        // m_chosen outlives the rebuild, so a new chip with that title starts out chosen, without
        // a fade. setChosen may therefore come before setChips.
        const bool chosen = title == m_chosen;
        chip->setProperty("selected", chosen);
        chip->setProperty("level", chosen ? 1.0 : 0.0);
        connect(chip, &QPushButton::clicked, this, [this, title] { emit picked(title); });
        // Skips the leading stretch of a centred row: three chips go to 1, 2 and 3 there, to 0, 1
        // and 2 otherwise, in both cases before the trailing stretch.
        m_row->insertWidget(m_look.centred ? i + 1 : i, chip);
        m_chips.append(chip);
        style(chip, chosen ? 1.0 : 0.0);
    }
    // New chips would otherwise come last in the Tab order.
    Accessibility::keepInTabOrder(this);
}

void ChipRow::setChosen(const QString &title)
{
    m_chosen = title;
    for (QPushButton *chip : std::as_const(m_chips)) {
        const bool chosen = chip->property("title").toString() == title;
        chip->setProperty("selected", chosen);
        const double target = chosen ? 1.0 : 0.0;
        const double from = chip->property("level").toDouble();
        // The property only ever holds 0.0 or 1.0, so an exact comparison is enough.
        if (from == target)
            continue;
        // Records the target before the fade begins, so a repeated call with the same title finds
        // nothing to do and starts no second animation.
        chip->setProperty("level", target);
        if (!m_look.fades) {
            style(chip, target);
            continue;
        }
        auto *move = new QVariantAnimation(chip);
        move->setDuration(m_look.fadeMs);
        move->setStartValue(from);
        move->setEndValue(target);
        // The chip is both the animation's parent and the connection's context, so when setChips
        // deletes it in mid-fade the animation goes too and style() is not called on a dead
        // button.
        connect(move, &QVariantAnimation::valueChanged, chip,
                [this, chip](const QVariant &v) { style(chip, v.toDouble()); });
        move->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void ChipRow::style(QPushButton *chip, double level)
{
    const QColor accent = m_accent ? m_accent(chip->property("title").toString()) : GlobalColors::primary;
    const QColor ink = m_look.chosenInk.isValid() ? m_look.chosenInk : accent;
    const QColor idle = m_look.clearIdle ? QColor(Qt::transparent) : GlobalColors::surface(this);
    const QColor bg = between(idle, GlobalColors::withOpacity(accent, 0.15), level);
    const QColor edge
        = between(GlobalColors::border(this), GlobalColors::withOpacity(accent, m_look.borderTint), level);
    const QColor text = between(GlobalColors::textSecondary(this), ink, level);
    // Border width and font weight are not blended: they switch in one step past the middle of a
    // fade, while the colours move gradually.
    const double width = level > 0.5 ? m_look.chosenBorder : 1.0;
    chip->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: %5px;"
        u" padding: 0 %6px; font-size: %7px; font-weight: %8; }"_s.arg(
            css(bg), css(text), QString::number(width), css(edge), QString::number(m_look.radius),
            QString::number(m_look.padding), QString::number(m_look.fontPx),
            level > 0.5 ? u"700"_s : u"400"_s));
    if (m_icon) {
        chip->setIconSize(QSize(16, 16));
        chip->setIcon(Icons::materialIcon(m_icon(chip->property("title").toString()), text, 16));
    }
}

void ChipRow::applyTheme()
{
    if (m_scroll)
        m_scroll->setStyleSheet(u"QScrollArea, #chipsLine { background: transparent; }"_s);
    for (QPushButton *chip : std::as_const(m_chips))
        style(chip, chip->property("level").toDouble());
}
