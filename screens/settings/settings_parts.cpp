/*
 * Paints the settings page's own widgets by hand: the card frame, the sidebar entry, the action
 * row and the gradient tile. Rows are laid out right to left with fixed pixel offsets from the
 * widget's edges, and drawLine sets their text. The theme-dependent widgets only schedule a
 * repaint when the theme changes, because their paintEvent reads the colours afresh. GradientTile
 * instead repaints when its pixmap is set.
 */
#include "screens/settings/settings_parts.h"

#include "components/general/icons.h"
#include "src/app_colors.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b. A red of
// 0.2 and one of 0.6 at t = 0.5 give 0.4.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Starts from the widget's own font, so family and other settings are kept.
QFont fontOf(const QWidget *w, int px, QFont::Weight weight)
{
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// Text drawn right to left inside rect, cut with an ellipsis when it does not fit.
void drawLine(QPainter &p, const QRectF &rect, const QString &text, Qt::Alignment align)
{
    // Measured with the painter's current font, so the caller has to set the font before calling.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(rect.width()));
    // Absolute: with a right-to-left text direction a plain right alignment would flip to the left.
    QTextOption option(align | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(rect, shown, option);
}

} // namespace

SettingsCardFrame::SettingsCardFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"settingsCard"_s);
    GlobalColors::watch(this, [this] { update(); });
}

void SettingsCardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow inside the widget: its layers are shifted down by 1.5
    // and 3 px, within the 4 px kept free at the bottom.
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -4);
    // A faint shadow: two soft layers below the card.
    for (int i = 0; i < 2; ++i) {
        QPainterPath shadow;
        shadow.addRoundedRect(r.translated(0, 1.5 + i * 1.5), 16, 16);
        // The layers overlap, so the shadow is denser close to the card. Dark surfaces need a
        // stronger alpha for it to show.
        p.fillPath(shadow, QColor(0, 0, 0, GlobalColors::isDark(this) ? 28 : 10));
    }
    QPainterPath card;
    card.addRoundedRect(r, 16, 16);
    p.fillPath(card, GlobalColors::surface(this));
    // The painter has no brush here, so drawPath only strokes the outline over the filled surface.
    p.setPen(QPen(GlobalColors::border(this), 1));
    p.drawPath(card);
}

SettingsNavEntry::SettingsNavEntry(const QString &icon, const QString &title, QWidget *parent)
    : ChoiceButton(title, icon, parent, {.fadeMs = 180})
{
    setAccessibleName(title);
    // The entry can be reached with the Tab key, while a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    GlobalColors::watch(this, [this] { update(); });
}

QSize SettingsNavEntry::sizeHint() const
{
    return QSize(240, 46);
}

void SettingsNavEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Strength of the highlight, used as a factor on the opacities below: at 0.5 the fill has 0.07
    // and the border 0.175.
    const double h = level();
    // Half a pixel in, so that the 1 px outline falls on whole pixels and stays sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    if (h > 0) {
        p.fillPath(path, GlobalColors::withOpacity(GlobalColors::primary, 0.14 * h));
        p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::primary, 0.35 * h), 1));
        p.drawPath(path);
    } else if (underMouse()) {
        p.fillPath(path, GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.08));
    }
    const QColor colour = mix(GlobalColors::textSecondary(this), GlobalColors::primaryLight, h);
    // Right to left: the icon at the right edge, the title after it, the dot at the far end.
    const int iconPx = 20;
    // At a width of 240 the icon starts at 206; the title then runs from 30 to 194, which leaves
    // 12 px before the icon and keeps clear of the dot at 18.
    const QRectF iconRect(width() - 14 - iconPx, (height() - iconPx) / 2.0, iconPx, iconPx);
    p.drawPixmap(iconRect.toRect(), Icons::material(iconName(), colour, iconPx));
    p.setPen(colour);
    // The weight switches at once with chosen(), while the colour follows the fade.
    p.setFont(fontOf(this, 14, chosen() ? QFont::Bold : QFont::Medium));
    drawLine(p, QRectF(30, 0, iconRect.left() - 12 - 30, height()), text(), Qt::AlignRight);
    if (h > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(GlobalColors::withOpacity(GlobalColors::primaryLight, h));
        p.drawEllipse(QPointF(18, height() / 2.0), 3.5, 3.5);
    }
}

SettingsActionRow::SettingsActionRow(const QString &icon, const QColor &color, const QString &title,
                                     const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _color(color)
    , _subtitle(subtitle)
{
    // The title is kept as the button's text; paintEvent reads it back with text().
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    GlobalColors::watch(this, [this] { update(); });
}

QSize SettingsActionRow::sizeHint() const
{
    return QSize(320, 64);
}

void SettingsActionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus gets the same tint as hover; the row draws no other focus mark.
    if (underMouse() || hasFocus()) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
        p.fillPath(hover, GlobalColors::withOpacity(_color, 0.06));
    }
    const int square = 40;
    const QRectF tile(width() - 4 - square, (height() - square) / 2.0, square, square);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    p.fillPath(tilePath, GlobalColors::withOpacity(_color, 0.12));
    p.drawPixmap(QRectF(tile.center().x() - 10, tile.center().y() - 10, 20, 20).toRect(),
                 Icons::material(_icon, _color, 20));
    // The chevron points to the reading end, the left.
    const int chevron = 20;
    p.drawPixmap(QRect(4, (height() - chevron) / 2, chevron, chevron),
                 Icons::material(u"chevron_left"_s, GlobalColors::textSecondary(this), chevron));
    // At a width of 320 the tile starts at 276, so the text runs from 32 to 262, between the
    // chevron and the tile.
    const QRectF textRect(4 + chevron + 8, 0, tile.left() - 14 - (4 + chevron + 8), height());
    p.setPen(GlobalColors::textPrimary(this));
    p.setFont(fontOf(this, 14, QFont::DemiBold));
    const int titleH = p.fontMetrics().height();
    QFont small = fontOf(this, 11, QFont::Normal);
    const int subH = QFontMetrics(small).height();
    // Centres title and subtitle as one block: heights of 18 and 14 in a 64 px row give a top of
    // 16.
    const double top = (height() - titleH - subH) / 2.0;
    drawLine(p, QRectF(textRect.left(), top, textRect.width(), titleH), text(), Qt::AlignRight);
    p.setPen(GlobalColors::textSecondary(this));
    p.setFont(small);
    drawLine(p, QRectF(textRect.left(), top + titleH, textRect.width(), subH), _subtitle, Qt::AlignRight);
}

GradientTile::GradientTile(int size, int radius, QWidget *parent, int glow)
    : QWidget(parent)
    , _size(size)
    , _radius(radius)
    , _glow(glow)
{
    // The glow widens the widget on all sides: size 72 with glow 10 makes it 92 px square, which
    // layouts have to allow for.
    setFixedSize(size + 2 * glow, size + 2 * glow);
    // Clicks pass through to the widget underneath, as the tile is only decoration.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientTile::setPixmap(const QPixmap &pixmap)
{
    _pixmap = pixmap;
    update();
}

void GradientTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(_glow, _glow, _size, _size);
    // The glow: rings of the accent colour fading outwards.
    for (int i = _glow; i > 0; i -= 2) {
        // Rings go from the largest to the smallest and overlap, so the colour builds up towards
        // the tile. With a glow of 10 the opacity rises from about 0.005 at i = 10 to 0.041 at i =
        // 2; with a glow of 0 the loop does not run.
        QPainterPath ring;
        ring.addRoundedRect(tile.adjusted(-i, -i + 2, i, i + 2), _radius + i, _radius + i);
        p.fillPath(ring,
                   GlobalColors::withOpacity(GlobalColors::primary, 0.05 * (1.0 - double(i) / (_glow + 1))));
    }
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, GlobalColors::primary);
    gradient.setColorAt(1, GlobalColors::primaryLight);
    QPainterPath path;
    // A radius of half the size or more means a circle: 44 with radius 12 stays a rounded square.
    if (_radius * 2 >= _size)
        path.addEllipse(tile);
    else
        path.addRoundedRect(tile, _radius, _radius);
    p.fillPath(path, gradient);
    if (!_pixmap.isNull()) {
        // The size in logical pixels, so a pixmap made for a high-density screen is still centred.
        const QSizeF px = _pixmap.deviceIndependentSize();
        p.drawPixmap(QPointF(tile.center().x() - px.width() / 2, tile.center().y() - px.height() / 2),
                     _pixmap);
    }
}
