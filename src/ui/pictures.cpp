/*
 * Paints the program's pictures with QPainter, afresh at each call and without stored state. A
 * public function hands a painting lambda to Draw, directly or through Icon, and gets back a
 * pixmap that is transparent where nothing was painted. The lambdas share a few shape helpers,
 * which set their own pens and brushes and leave them set, so later steps must choose theirs
 * again. Later shapes cover earlier ones, so the order of the calls is part of each picture. A
 * QPixmap needs the QGuiApplication to exist first.
 */
#include "ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace pictures {

namespace {

const QColor Navy(0, 0, 128);
const QColor Ink(40, 40, 60);
const QColor Paper(255, 252, 232);

QPixmap Draw(int w, int h, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(w, h);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pixmap;
}

// A small index card, the common ground of the listing pictures.
void IndexCard(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(QPen(QColor(200, 40, 40), 1));
    p.drawLine(QPointF(r.left() + 2, r.top() + 5), QPointF(r.right() - 2, r.top() + 5));
    p.setPen(QPen(QColor(120, 160, 220), 1));
    // The rules start 9 below the top and stop short of the bottom edge. A card 20 high at 3.5
    // gets them at 12.5, 16.5 and 20.5; one 10 high at 1.5 gets none, as 10.5 is already past the
    // limit of 9.5.
    for (double y = r.top() + 9; y < r.bottom() - 2; y += 4)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Magnifier(QPainter& p, QPointF centre, double radius, double handle) {
    p.setPen(QPen(QColor(90, 60, 20), radius / 2.2, Qt::SolidLine, Qt::RoundCap));
    QPointF dir(std::cos(M_PI / 4), std::sin(M_PI / 4));
    // Runs to the lower right, since y grows downwards. It starts at the rim and not at the
    // centre, because the glass painted over it is translucent and would let it show through.
    p.drawLine(centre + dir * radius, centre + dir * (radius + handle));
    p.setPen(QPen(Ink, std::max(1.0, radius / 4)));
    QRadialGradient glass(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    glass.setColorAt(0, QColor(255, 255, 255, 230));
    glass.setColorAt(1, QColor(150, 200, 240, 200));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
}

// Builds the outline from fractions of r: an outer arch, then the two ends joined by a flatter
// inner arch. The shape does not fill r. It spans 0.10 to 0.90 of the width and, as the curve
// peaks well below its control points, about 0.175 to 0.62 of the height. In a box 12 high at y =
// 2 that is roughly 4.1 to 9.4.
void Handset(QPainter& p, QRectF r, const QColor& colour) {
    QPainterPath path;
    double w = r.width(), h = r.height();
    path.moveTo(r.left() + 0.10 * w, r.top() + 0.55 * h);
    path.cubicTo(r.left() + 0.10 * w, r.top() + 0.05 * h, r.left() + 0.90 * w, r.top() + 0.05 * h,
                 r.left() + 0.90 * w, r.top() + 0.55 * h);
    path.lineTo(r.left() + 0.72 * w, r.top() + 0.62 * h);
    path.lineTo(r.left() + 0.66 * w, r.top() + 0.45 * h);
    path.cubicTo(r.left() + 0.58 * w, r.top() + 0.38 * h, r.left() + 0.42 * w, r.top() + 0.38 * h,
                 r.left() + 0.34 * w, r.top() + 0.45 * h);
    path.lineTo(r.left() + 0.28 * w, r.top() + 0.62 * h);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

void Gear(QPainter& p, QPointF c, double outer, double inner, int teeth, const QColor& colour) {
    QPolygonF poly;
    for (int i = 0; i < teeth * 4; ++i) {
        double a = 2 * M_PI * i / (teeth * 4);
        // Four points make one tooth: two on the outer circle for its flat top, two on the inner
        // one for the gap. Eight teeth give 32 points, 11.25 degrees apart.
        double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        poly << c + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawPolygon(poly);
    // The hub is painted light grey, not cut out, so the background does not show through it.
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(c, inner * 0.4, inner * 0.4);
}

void Envelope(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(250, 250, 255));
    p.drawRect(r);
    // The two flap lines meet a tenth of the height below the centre: in a box 9 high at 3.5, at y
    // = 8.9.
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + r.height() * 0.1));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + r.height() * 0.1));
}

void CircleMark(QPainter& p, QRectF r, const QColor& colour, const QString& mark) {
    p.setPen(QPen(colour.darker(150), 1));
    // The gradient's centre lies up and to the left of the circle's, which puts the highlight
    // there and makes the disc look rounded.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width());
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.drawEllipse(r);
    QFont f("Liberation Serif");
    f.setBold(true);
    // The cast drops the fraction: a circle 25 high gets a mark of 20 pixels, one 14 high gets 11.
    f.setPixelSize(static_cast<int>(r.height() * 0.8));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, mark);
}

QIcon Icon(const std::function<void(QPainter&)>& paint) {
    // Holds this one size only; QIcon does not enlarge it when a larger one is asked for.
    return QIcon(Draw(16, 16, paint));
}

} // namespace

QPixmap AddPicture() {
    return Draw(32, 28, [](QPainter& p) {
        IndexCard(p, QRectF(2.5, 3.5, 22, 20));
        p.setPen(QPen(QColor(0, 110, 0), 1));
        p.setBrush(QColor(40, 170, 40));
        QPainterPath plus;
        plus.addRect(QRectF(22, 11, 4, 14));
        plus.addRect(QRectF(17, 16, 14, 4));
        // Merges the two bars into one outline. Unmerged, their edges would cross in the middle,
        // and the path's odd-even filling would leave the shared 4 x 4 square empty.
        p.drawPath(plus.simplified());
    });
}

QPixmap EditPicture() {
    return Draw(32, 28, [](QPainter& p) {
        IndexCard(p, QRectF(2.5, 3.5, 22, 20));
        p.save();
        // The pencil is drawn upright around the origin, then turned 45 degrees clockwise and
        // moved to (22, 14). Its tip at (0, 11) so lands near (14.2, 21.8), on the card.
        p.translate(22, 14);
        p.rotate(45);
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(240, 190, 40));
        p.drawRect(QRectF(-3, -12, 6, 18));
        p.setBrush(QColor(240, 140, 150));
        p.drawRect(QRectF(-3, -15, 6, 3));
        QPolygonF tip;
        tip << QPointF(-3, 6) << QPointF(3, 6) << QPointF(0, 11);
        p.setBrush(QColor(230, 210, 170));
        p.drawPolygon(tip);
        p.restore();
    });
}

QPixmap DeletePicture() {
    return Draw(32, 28, [](QPainter& p) {
        IndexCard(p, QRectF(2.5, 3.5, 22, 20));
        p.setPen(QPen(QColor(200, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 12), QPointF(28, 24));
        p.drawLine(QPointF(28, 12), QPointF(17, 24));
    });
}

QPixmap OptionsPicture() {
    return Draw(32, 28, [](QPainter& p) {
        Gear(p, QPointF(13, 13), 10, 7, 8, QColor(120, 130, 150));
        // The centres are about 13 apart while the outer radii add up to 16.5, so the small gear
        // covers part of the large one's rim.
        Gear(p, QPointF(24, 20), 6.5, 4.5, 6, QColor(200, 150, 40));
    });
}

QPixmap SearchPicture() {
    return Draw(32, 28, [](QPainter& p) {
        IndexCard(p, QRectF(1.5, 2.5, 20, 18));
        Magnifier(p, QPointF(18, 14), 7, 7);
    });
}

QPixmap SupportPicture() {
    return Draw(32, 28, [](QPainter& p) { CircleMark(p, QRectF(4, 1, 25, 25), Navy, "?"); });
}

QIcon ManageListsImage() {
    return Icon([](QPainter& p) {
        // Counts down so that the card at the upper left is painted last and lies in front; the
        // others show 2 and 4 pixels further down and right.
        for (int i = 2; i >= 0; --i)
            IndexCard(p, QRectF(1.5 + 2 * i, 1.5 + 2 * i, 10, 10));
    });
}

QIcon PreferencesImage() {
    return Icon([](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(0, 120, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(4, 8) << QPointF(7, 11) << QPointF(12, 4));
    });
}

QIcon DialImage() {
    return Icon([](QPainter& p) { Handset(p, QRectF(0, 2, 16, 12), QColor(30, 30, 30)); });
}

QIcon ReverseLookupImage() {
    return Icon([](QPainter& p) {
        QFont f("Liberation Sans");
        f.setBold(true);
        f.setPixelSize(9);
        p.setFont(f);
        p.setPen(Navy);
        p.drawText(QRectF(0, 0, 12, 9), Qt::AlignCenter, "123");
        // Painted after the digits, which stay faintly visible where the glass overlaps them.
        Magnifier(p, QPointF(9, 9), 4, 4);
    });
}

QIcon AdvancedSearchImage() {
    return Icon([](QPainter& p) { Magnifier(p, QPointF(6.5, 6.5), 5, 5); });
}

QIcon AboutImage() {
    return Icon([](QPainter& p) { CircleMark(p, QRectF(1, 1, 14, 14), Navy, "i"); });
}

QIcon HomePageImage() {
    return Icon([](QPainter& p) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(250, 240, 210));
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(QColor(190, 40, 30));
        // The roof comes after the wall and hides its top edge: the wall starts at 7.5, the roof's
        // base is at 8.
        p.drawPolygon(QPolygonF() << QPointF(1, 8) << QPointF(8, 1.5) << QPointF(15, 8));
        p.setBrush(QColor(110, 70, 30));
        p.drawRect(QRectF(6.5, 10.5, 3, 4));
    });
}

QIcon EmailImage() {
    return Icon([](QPainter& p) { Envelope(p, QRectF(1.5, 3.5, 13, 9)); });
}

QPixmap CardPicture(int width, int height) {
    return Draw(width, height, [=](QPainter& p) {
        // An opaque ground first, so that the corners outside the rounded card are grey and not
        // transparent.
        p.fillRect(QRect(0, 0, width, height), QColor(192, 192, 192));
        QRectF card(2.5, 2.5, width - 5, height - 5);
        QLinearGradient g(card.topLeft(), card.bottomRight());
        g.setColorAt(0, QColor(255, 253, 240));
        g.setColorAt(1, QColor(245, 238, 210));
        p.setPen(QPen(QColor(120, 110, 90), 1));
        p.setBrush(g);
        p.drawRoundedRect(card, 6, 6);
        // Ruled lines under the fields, the margin rule beside the captions.
        p.setPen(QPen(QColor(170, 200, 235), 1));
        // These are fixed pixel rows that do not scale with the card; a lower card just loses the
        // last ones. At a height of 200 only 93, 124 and 145 stay, since 192 is not below 192.
        for (int y : {93, 124, 145, 192, 214, 237, 287})
            if (y < height - 8)
                p.drawLine(QPointF(8, y + 0.5), QPointF(width - 8, y + 0.5));
        p.setPen(QPen(QColor(230, 150, 150), 1));
        // Starts just above the first rule and runs down only when the height is over 100.
        p.drawLine(QPointF(56.5, 92), QPointF(56.5, height - 8));
        // The punched hole of an index card.
        p.setPen(QPen(QColor(150, 140, 120), 1));
        // The same grey as the ground, so the ellipse looks like an opening in the card.
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(QPointF(width / 2.0, height - 14), 7, 4);
    });
}

QPixmap BannerPicture(int width, int height) {
    return Draw(width, height, [=](QPainter& p) {
        // Half a pixel in from each side, so the one-pixel outline falls wholly inside the pixmap.
        QRectF r(0.5, 0.5, width - 1, height - 1);
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(0, 0, 110));
        g.setColorAt(1, QColor(60, 110, 200));
        p.setPen(QPen(QColor(0, 0, 60), 1));
        p.setBrush(g);
        p.drawRoundedRect(r, 5, 5);
        // An open book at the left, the program's name beside it.
        p.setPen(QPen(QColor(60, 40, 20), 1));
        p.setBrush(QColor(250, 245, 225));
        // The book is centred on this line but keeps its size, from 11 above to 12 below, whatever
        // the banner's height.
        double cy = height / 2.0;
        QPolygonF left, right;
        left << QPointF(22, cy - 8) << QPointF(9, cy - 11) << QPointF(9, cy + 9)
             << QPointF(22, cy + 12);
        right << QPointF(22, cy - 8) << QPointF(35, cy - 11) << QPointF(35, cy + 9)
              << QPointF(22, cy + 12);
        p.drawPolygon(left);
        p.drawPolygon(right);
        QFont f("Liberation Serif");
        f.setItalic(true);
        f.setBold(true);
        // Integer division: a banner 41 high gives 20 + 4 = 24 pixels.
        f.setPixelSize(height / 2 + 4);
        p.setFont(f);
        p.setPen(QColor(0, 0, 40));
        // The dark copy goes first, one pixel right and down of the yellow one, and so becomes its
        // shadow.
        p.drawText(QRectF(45, 2, width - 50, height - 2), Qt::AlignVCenter | Qt::AlignLeft,
                   "Quillon");
        p.setPen(QColor(255, 230, 120));
        p.drawText(QRectF(44, 1, width - 50, height - 2), Qt::AlignVCenter | Qt::AlignLeft,
                   "Quillon");
        QFont small("Liberation Sans");
        small.setPixelSize(10);
        p.setFont(small);
        p.setPen(QColor(220, 230, 255));
        p.drawText(QRectF(0, 0, width - 8, height - 4), Qt::AlignRight | Qt::AlignBottom,
                   "phone book");
    });
}

QPixmap TelephonePicture() {
    return Draw(40, 27, [](QPainter& p) {
        // Body with its dial, the handset resting on top.
        QPainterPath body;
        body.moveTo(6, 25);
        body.lineTo(10, 11);
        body.lineTo(30, 11);
        body.lineTo(34, 25);
        body.closeSubpath();
        p.setPen(QPen(QColor(60, 0, 0), 1));
        p.setBrush(QColor(170, 20, 20));
        p.drawPath(body);
        p.setBrush(QColor(240, 230, 220));
        p.drawEllipse(QPointF(20, 18.5), 5.5, 5.5);
        p.setBrush(QColor(60, 0, 0));
        // Eight holes on a circle divided into ten steps of 36 degrees. The two steps left out
        // make the gap on the right of the dial.
        for (int i = 0; i < 8; ++i) {
            double a = 2 * M_PI * i / 10 + 0.6;
            p.drawEllipse(QPointF(20 + 3.7 * std::cos(a), 18.5 + 3.7 * std::sin(a)), 0.8, 0.8);
        }
        Handset(p, QRectF(3, 0, 34, 16), QColor(150, 15, 15));
    });
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addPixmap(Draw(size, size, [size](QPainter& p) {
            // The shapes are laid out on a 32 x 32 grid and redrawn for each size, so large icons
            // stay sharp. Pen widths scale too: a one-unit outline is half a pixel at 16 and eight
            // pixels at 256.
            p.scale(size / 32.0, size / 32.0);
            IndexCard(p, QRectF(2.5, 5.5, 27, 22));
            Handset(p, QRectF(8, 12, 18, 12), QColor(170, 20, 20));
        }));
    }
    return icon;
}

} // namespace pictures
