/*
 * Draws the application's icons into transparent pixmaps, from an icon font, from shapes or from
 * an image. Sizes are given in logical pixels: each pixmap is allocated at size times dpr and
 * tagged with that ratio, so the drawing code keeps to logical coordinates. Font icons are also
 * kept in the global pixmap cache, under a key of all that changes their look.
 */
#include "components/general/icons.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

using namespace Qt::Literals::StringLiterals;

QString Icons::family()
{
    // Loaded once, at the first call; a failure is remembered too, as an empty name, and not tried
    // again.
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return name;
}

QPixmap Icons::material(const QString &name, const QColor &colour, int px, qreal dpr)
{
    // Delegates ask for the same few icons on every paint of every row: draw each once.
    const QString key = u"material:"_s + name + u':' + QString::number(colour.rgba(), 16) + u':'
        + QString::number(px) + u':' + QString::number(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pm(QSize(px, px) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family());
    font.setPixelSize(px);
    p.setFont(font);
    p.setPen(colour);
    // The font's ligatures turn the whole name into a single glyph, so the name is drawn as
    // ordinary text.
    p.drawText(QRect(0, 0, px, px), Qt::AlignCenter, name);
    // The painter has to let go of the pixmap before the cache shares it.
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon Icons::materialIcon(const QString &name, const QColor &colour, int px)
{
    return QIcon(material(name, colour, px));
}

QPixmap Icons::cashRegister(const QColor &colour, int px, qreal dpr)
{
    QPixmap pm(QSize(px, px) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below are laid out on a 24 by 24 grid and scaled to px.
    p.scale(px / 24.0, px / 24.0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Display on a stand, the body with keys, and the cash drawer.
    p.drawRoundedRect(QRectF(3, 2, 11, 6), 1, 1);
    p.drawRect(QRectF(7.5, 8, 2, 3));
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 11, 20, 7), 1.5, 1.5);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            body.addRect(QRectF(4 + col * 4.3, 12.5 + row * 2.6, 2.2, 1.4));
    // Under the odd-even rule the key rectangles, lying inside the body, become holes that show
    // the ground behind.
    body.setFillRule(Qt::OddEvenFill);
    p.drawPath(body);
    p.drawRoundedRect(QRectF(1, 19, 22, 3.5), 1, 1);
    return pm;
}

QPixmap Icons::spinner(int angle)
{
    const int px = 18;
    const qreal dpr = 2.0;
    QPixmap pm(QSize(px, px) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so the minus
    // turns the ring clockwise as angle grows. At 90 the arc starts at six o'clock; its 270
    // degrees leave a quarter open. The 1.5 inset leaves room for half the pen's width.
    p.drawArc(QRectF(1.5, 1.5, px - 3, px - 3), -angle * 16, 270 * 16);
    return pm;
}

QIcon Icons::beforeText(const QPixmap &glyph, int gap)
{
    const qreal dpr = glyph.devicePixelRatio();
    const QSize size = glyph.deviceIndependentSize().toSize();
    QPixmap pm(QSize(size.width() + gap, size.height()) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // The blank strip is on the left: a 20 px glyph with a gap of 10 gives a pixmap 30 wide, drawn
    // from x = 10. The temporary painter ends with this statement, before the pixmap is shared.
    QPainter(&pm).drawPixmap(gap, 0, glyph);
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    // Without a pixmap of its own, the disabled state would get one greyed by the style.
    icon.addPixmap(pm, QIcon::Disabled);
    return icon;
}

QPixmap Icons::logo(const QColor &colour, int px, qreal dpr)
{
    const QImage asset(u":/images/logo.png"_s);
    if (asset.isNull())
        return QPixmap();
    QImage image = asset.scaled(QSize(px, px) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // SourceIn keeps the image's alpha and replaces its colour, so the shape and its smooth edges
    // survive the fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    p.end();
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
    return pm;
}
