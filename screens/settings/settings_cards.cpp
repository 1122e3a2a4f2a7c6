/*
 * Builds the labels, dividers, cards and headings that the settings sections are put together
 * from. infoCard and actionCard describe one row each as a lambda, listCard stacks those rows, and
 * card puts the stack in a frame with its optional title. Widgets start as children of the page
 * and move under a card or section once a layout takes them. Colours that depend on the theme are
 * set inside GlobalColors::watch callbacks.
 */
#include "components/general/css.h"
#include "components/general/icons.h"
#include "screens/settings/settings.h"
#include "screens/settings/settings_parts.h"
#include "src/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

QLabel *SettingsScreen2::text(const QString &text, int px, int weight, Tone tone)
{
    auto *label = new QLabel(text, this);
    // QLabel guesses the format by default, so a value that looks like markup would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    // The callback captures only the label and the tone, so it needs nothing else from the page.
    GlobalColors::watch(label, [label, tone] {
        const QColor c
            = tone == Tone::primary ? GlobalColors::textPrimary(label) : GlobalColors::textSecondary(label);
        label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(css(c)));
    });
    return label;
}

QFrame *SettingsScreen2::divider()
{
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    GlobalColors::watch(line, [line] {
        line->setStyleSheet(u"background: %1; border: none;"_s.arg(css(GlobalColors::border(line))));
    });
    return line;
}

QFrame *SettingsScreen2::card(QWidget *child, const QString &title)
{
    auto *frame = new SettingsCardFrame(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    // Without a title both the heading and the line below it are left out.
    if (!title.isEmpty()) {
        QLabel *heading = text(title, 11, QFont::Bold, Tone::secondary);
        heading->setObjectName(u"cardTitle"_s);
        column->addWidget(heading);
        column->addWidget(divider());
    }
    column->addWidget(child);
    return frame;
}

// Calls makeRow for 0 to count - 1 in order and finishes before returning, so makeRow may refer to
// the caller's locals. A count of 0 gives a card with an empty body.
QFrame *SettingsScreen2::listCard(qsizetype count, const std::function<QWidget *(qsizetype)> &makeRow,
                                  const QString &title)
{
    auto *list = new QWidget(this);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < count; ++i) {
        column->addWidget(makeRow(i));
        // The last row gets no divider: with 3 rows, lines follow rows 0 and 1.
        if (i + 1 < count)
            column->addWidget(divider());
    }
    return card(list, title);
}

QFrame *SettingsScreen2::infoCard(const QList<InfoRow> &rows, const QString &title)
{
    return listCard(
        rows.size(),
        [&](qsizetype i) -> QWidget * {
            const InfoRow &row = rows[i];
            auto *line = new QWidget(this);
            line->setObjectName(u"infoRow"_s);
            line->setAccessibleName(row.label);
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(0, 10, 0, 10);
            h->setSpacing(12);
            auto *square = new QLabel(this);
            square->setFixedSize(34, 34);
            square->setAlignment(Qt::AlignCenter);
            // The icon name is copied, because this callback can run after the rows list is gone.
            GlobalColors::watch(square, [square, icon = row.icon] {
                square->setPixmap(Icons::material(icon, GlobalColors::textSecondary(square), 18));
                square->setStyleSheet(
                    u"background: %1; border-radius: 9px;"_s.arg(css(GlobalColors::card(square))));
            });
            QLabel *label = text(row.label, 12, QFont::Normal, Tone::secondary);
            QLabel *value = text(row.value, 13, QFont::DemiBold, Tone::primary);
            value->setObjectName(u"infoValue"_s);
            // Lets the user select the value with the mouse and copy it.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            h->addWidget(square);
            // The stretch gives the label the spare width, which pushes the value to the far end
            // of the row.
            h->addWidget(label, 1);
            h->addWidget(value);
            return line;
        },
        title);
}

QFrame *SettingsScreen2::actionCard(const QList<ActionItem> &items, const QString &title)
{
    return listCard(
        items.size(),
        [&](qsizetype i) -> QWidget * {
            const ActionItem &item = items[i];
            auto *row = new SettingsActionRow(item.icon, item.color, item.title, item.subtitle, this);
            // The action is copied, since a click comes long after items has gone. Calling an
            // empty std::function throws, so a row without an action does nothing.
            connect(row, &QAbstractButton::clicked, this, [tap = item.onTap] {
                if (tap)
                    tap();
            });
            return row;
        },
        title);
}

QWidget *SettingsScreen2::contentHeader(const QString &title, const QString &icon)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(14);
    auto *tile = new GradientTile(44, 12, this);
    tile->setPixmap(Icons::material(icon, Qt::white, 24));
    QLabel *heading = text(title, 20, QFont::ExtraBold, Tone::primary);
    heading->setObjectName(u"contentTitle"_s);
    row->addWidget(tile);
    row->addWidget(heading);
    row->addStretch(1);
    return header;
}

// Callers get the layout, not the widget; they reach the section itself through the column's
// parentWidget().
QVBoxLayout *SettingsScreen2::sectionColumn(const QString &objectName, const QString &title,
                                            const QString &icon)
{
    auto *section = new QWidget(this);
    section->setObjectName(objectName);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(contentHeader(title, icon));
    return column;
}

QLabel *SettingsScreen2::badge(const QString &text, const QColor &color)
{
    auto *pill = new QLabel(text, this);
    pill->setTextFormat(Qt::PlainText);
    pill->setAlignment(Qt::AlignCenter);
    QFont f = pill->font();
    f.setPixelSize(10);
    f.setBold(true);
    pill->setFont(f);
    // Fill and border are the text colour at 12% and 30% opacity, so one colour defines the whole
    // badge.
    pill->setStyleSheet(
        u"color: %1; background: %2; border: 1px solid %3; border-radius: 10px; padding: 2px 12px;"_s.arg(
            css(color), css(GlobalColors::withOpacity(color, 0.12)),
            css(GlobalColors::withOpacity(color, 0.30))));
    return pill;
}
