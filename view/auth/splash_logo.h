/*
 * Paints the splash logo from public fields that its owner animates. Setting a field repaints
 * nothing, so the owner calls update() afterwards. paintEvent works from back to front in
 * coordinates around the widget's centre: glow and circle, tile with shadow, logo or error icon,
 * then the light band.
 */
#pragma once

#include "components/general/icons.h"
#include "src/app_colors.h"
#include "view/auth/splash_motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace splash {

// The outer ring and the gradient tile with the logo, the error icon and the shimmer.
class LogoView : public QWidget
{
public:
    explicit LogoView(QWidget *parent)
        : QWidget(parent)
        , m_logo(QStringLiteral(":/images/logo.png"))
    {
        setFixedSize(184, 184);
        setAccessibleName(QStringLiteral("Sorvanta"));
    }

    // Scale and opacity both start at 0, and paintEvent draws nothing until both are above it.
    double scale = 0.0;
    double opacity = 0.0;
    double pulse = 0.6;
    double shimmer = -1.0;
    double errorMix = 0.0; // 0: the accent colours, 1: the error colours
    double iconMix = 0.0; // 0: the logo, 1: the error icon
    bool error = false;
    QString errorIcon;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (opacity <= 0.0 || scale <= 0.0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(std::clamp(opacity, 0.0, 1.0));
        const QPointF c = rect().center() + QPointF(0.5, 0.5);
        p.translate(c);
        p.scale(scale, scale);

        const QColor accent = mix(GlobalColors::primary, GlobalColors::error, errorMix);
        // mix blends alpha as well, so this end of the gradient turns partly transparent as
        // errorMix reaches 1.
        const QColor endColour
            = mix(GlobalColors::primaryLight, GlobalColors::withOpacity(GlobalColors::error, 0.7), errorMix);

        // Outer circle with its glow and thin border.
        const QRectF circle(-64, -64, 128, 128);
        // The first stop lies at 0.70 * 84 = 58.8, just inside the circle's radius of 64. Within
        // it the tint is even; outside it fades to nothing at 84.
        QRadialGradient glow(QPointF(0, 0), 84);
        glow.setColorAt(0.70, GlobalColors::withOpacity(accent, 0.3 * pulse));
        glow.setColorAt(1.0, GlobalColors::withOpacity(accent, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QRectF(-84, -84, 168, 168));
        p.setBrush(GlobalColors::withOpacity(accent, 0.06));
        p.setPen(QPen(GlobalColors::withOpacity(accent, 0.2 * pulse), 1));
        p.drawEllipse(circle);

        // The tile, its shadow and its gradient.
        const QRectF tile(-52, -52, 104, 104);
        // Drawn before the tile, which covers its middle; the shift of 8 makes it fall below like
        // a shadow.
        paintGlow(p, tile.translated(0, 8), 28, GlobalColors::withOpacity(accent, 0.45), 16);
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, accent);
        fill.setColorAt(1, endColour);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 28, 28);
        p.setPen(Qt::NoPen);
        p.fillPath(tilePath, fill);

        // The logo (or the white till icon without it), swapped for the error icon.
        if (iconMix < 1.0) {
            p.save();
            // Multiplied with the painter's opacity, not put in its place, so the entrance fade
            // still counts. At iconMix 0.25 and full opacity the logo has 0.75 and the error icon
            // 0.25.
            p.setOpacity(p.opacity() * (1.0 - iconMix));
            const QRectF box(-35, -35, 70, 70);
            if (!m_logo.isNull()) {
                // The logo keeps its proportions: 200 by 100 becomes 70 by 35, centred in the box.
                const QSizeF fit = QSizeF(m_logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
                p.drawPixmap(QRectF(box.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), m_logo,
                             m_logo.rect());
            } else {
                p.drawPixmap(box.toRect(), Icons::material(QStringLiteral("point_of_sale"), Qt::white, 70));
            }
            p.restore();
        }
        if (iconMix > 0.0 && !errorIcon.isEmpty()) {
            p.save();
            p.setOpacity(p.opacity() * iconMix);
            p.drawPixmap(QRect(-24, -24, 48, 48), Icons::material(errorIcon, Qt::white, 48));
            p.restore();
        }

        // A light band sweeping over the tile's face, left to right, once per cycle.
        if (!error) {
            // The band is half the tile wide, 52 units. At shimmer -1 it spans -104 to -52 and
            // ends at the tile's left edge; at 2 it starts at 52, the right edge. Both ends of the
            // sweep are thus out of sight.
            const double left = tile.left() + (shimmer - 1.0 + 1.0) / 2.0 * tile.width();
            const double right = tile.left() + (shimmer + 1.0) / 2.0 * tile.width();
            QLinearGradient band(QPointF(left, 0), QPointF(right, 0));
            band.setColorAt(0, QColor(255, 255, 255, 0));
            band.setColorAt(0.5, QColor(255, 255, 255, 64));
            band.setColorAt(1, QColor(255, 255, 255, 0));
            p.save();
            // The clip keeps the band within the tile's rounded corners.
            p.setClipPath(tilePath);
            p.fillRect(QRectF(left, tile.top(), right - left, tile.height()), band);
            p.restore();
        }
    }

private:
    QPixmap m_logo;
};

} // namespace splash
