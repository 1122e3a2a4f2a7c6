/*
 * Wraps a line edit in a frame, binds its text to a field and restyles both with the theme. The
 * constructor builds the edit and its actions, then registers applyTheme, which sets the style
 * sheets and icons from the look and the highlight flag. setHighlighted changes that flag and runs
 * applyTheme again.
 */
#include "components/general/search_box.h"

#include "components/general/css.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

SearchBox::SearchBox(QWidget *parent, TextField *field, const QString &hint, std::function<void()> edited,
                     Look look)
    : QFrame(parent)
    , m_look(look)
{
    setObjectName(u"searchBox"_s);
    setFixedHeight(look.height);
    auto *row = new QHBoxLayout(this);
    // With editBox the edit draws the border itself, so it fills the frame without side margins.
    row->setContentsMargins(look.editBox ? 0 : 4, 0, look.editBox ? 0 : 4, 0);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(hint);
    if (look.editBox) {
        m_edit->setFixedHeight(look.height);
        m_edit->setClearButtonEnabled(true);
    } else {
        m_edit->setFrame(false);
    }
    row->addWidget(m_edit);
    bindField(m_edit, field, std::move(edited));
    m_icon = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    if (look.clearButton) {
        m_clear = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_clear->setObjectName(u"clearSearch"_s);
        m_clear->setToolTip(u"مسح البحث"_s);
        // Read after bindField, so text already in the edit by then shows the cross from the
        // start.
        m_clear->setVisible(!m_edit->text().isEmpty());
        connect(m_clear, &QAction::triggered, m_edit, &QLineEdit::clear);
        connect(m_edit, &QLineEdit::textChanged, m_clear,
                [this](const QString &t) { m_clear->setVisible(!t.isEmpty()); });
    }
    // Registered last because applyTheme uses m_edit and m_icon without a null check.
    GlobalColors::watch(this, [this] { applyTheme(); });
}

void SearchBox::setHighlighted(bool highlighted)
{
    // An unchanged flag returns early, which spares rebuilding the style sheet and icons.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    applyTheme();
}

void SearchBox::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor edge
        = m_highlighted ? GlobalColors::withOpacity(GlobalColors::primary, 0.5) : GlobalColors::border(this);
    const QString radius = QString::number(m_look.radius), font = QString::number(m_look.fontPx);
    // The sheet goes on whichever widget draws the box: the edit itself, or the frame, whose sheet
    // also strips the inner edit of its background and border. Only the edit box has a focus rule,
    // and it puts the primary border in place of the edge colour, highlighted or not.
    if (m_look.editBox)
        m_edit->setStyleSheet(
            u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
            u" padding: 0 12px; font-size: %5px; } QLineEdit:focus { border: %6px solid %7; }"_s.arg(
                css(GlobalColors::surface(this)), css(GlobalColors::textPrimary(this)), css(edge), radius,
                font, QString::number(m_look.focusBorder), css(GlobalColors::primary)));
    else
        setStyleSheet(
            u"#searchBox { background: %1; border: 1px solid %2; border-radius: %3px; }"
            u"QLineEdit { background: transparent; color: %4; border: none; font-size: %5px; }"_s.arg(
                css(GlobalColors::surface(this)), css(edge), radius, css(GlobalColors::textPrimary(this)),
                font));
    m_icon->setIcon(m_highlighted
                        ? Icons::materialIcon(u"manage_search"_s, GlobalColors::primary, m_look.iconPx)
                        : Icons::materialIcon(u"search"_s, secondary, m_look.iconPx));
    // m_clear stays null when the look has no clear button.
    if (m_clear)
        m_clear->setIcon(Icons::materialIcon(u"close"_s, secondary, 16));
}
