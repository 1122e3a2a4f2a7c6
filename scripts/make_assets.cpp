// Draws the application's own images into assets/images/: the logo and the mouse cursor.
// Build and run: cmake --build build --target pos_make_assets && build/pos_make_assets assets/images
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A white shopping bag with the letter S cut out of it, on a transparent ground.
QImage logo()
{
    QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QPen handle(Qt::white, 16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(86, 34, 84, 100), 0, 180 * 16);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bag;
    bag.moveTo(56, 84);
    bag.lineTo(200, 84);
    bag.lineTo(214, 206);
    bag.quadTo(216, 228, 194, 228);
    bag.lineTo(62, 228);
    bag.quadTo(40, 228, 42, 206);
    bag.closeSubpath();
    p.drawPath(bag);

    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(118);
    f.setWeight(QFont::Black);
    QPainterPath letter;
    letter.addText(0, 0, f, u"S"_s);
    const QRectF box = letter.boundingRect();
    letter.translate(128 - box.center().x(), 158 - box.center().y());
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawPath(letter);
    // Two tally marks of a receipt on either side of the letter.
    p.setPen(QPen(Qt::black, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(66, 120), QPointF(66, 196));
    p.drawLine(QPointF(190, 120), QPointF(190, 196));
    return img;
}

// A classic arrow whose tip is at (2, 2): white with a dark outline and a soft shadow.
QImage cursor()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 2);
    arrow.lineTo(2, 24);
    arrow.lineTo(7.5, 19);
    arrow.lineTo(11.5, 28);
    arrow.lineTo(15.5, 26.2);
    arrow.lineTo(11.6, 17.4);
    arrow.lineTo(18.8, 17.4);
    arrow.closeSubpath();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(arrow.translated(1.2, 1.2));
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x15, 0x17, 0x24), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"assets/images"_s;
    QDir().mkpath(dir);
    const bool ok = logo().save(dir + u"/logo.png"_s) && cursor().save(dir + u"/cursor.png"_s);
    return ok ? 0 : 1;
}
