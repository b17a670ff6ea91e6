// Draws the program's embedded images: the header logo and the three radio indicators of the
// control-module selector. Run it from the repository root to regenerate resources/img.
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>

namespace {

// Drawn at 64 x 48 times `scale`, so large icons are drawn, not enlarged.
QImage drawLogo(qreal scale = 1)
{
    const int w = 64, h = 48;
    // At scale 0.25 this gives 16 x 12 pixels, at 4 it gives 256 x 192. The logo is never square,
    // so callers centre it in their square icons.
    QImage image(qRound(w * scale), qRound(h * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    // A rounded chassis plate in the header's blue, carrying a received waveform.
    QLinearGradient plate(0, 0, 0, h);
    plate.setColorAt(0, QColor(0x2A, 0xA0, 0xDA));
    plate.setColorAt(1, QColor(0x0F, 0x26, 0x6D));
    p.setPen(QPen(QColor(0x0F, 0x26, 0x6D), 1.5));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(2, 4, w - 4, h - 8), 8, 8);

    QPainterPath wave;
    for (int x = 0; x <= 44; ++x) {
        const double t = x / 44.0;
        // Two full sine periods under an envelope that grows from 0.35 at the ends to 1 in the
        // middle. The minus turns positive values upwards, since y grows downwards. The swing
        // stays within 10 units of the centre line y = 24, where the curve starts and ends.
        const double y = h / 2.0 - 10 * std::sin(t * 4 * M_PI) * (0.35 + 0.65 * std::sin(t * M_PI));
        if (x == 0)
            wave.moveTo(10 + x, y);
        else
            wave.lineTo(10 + x, y);
    }
    // The plate's gradient brush is still set; left in place, it would fill the area between the
    // curve and the line joining its ends.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE1, 0xF1, 0xFE), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
    return image;
}

// The 2-pixel ring is centred on the circle's edge, so it covers 1 to 19 and is not clipped.
// `enabled` changes ring and face, not the dot.
QImage drawRadio(bool checked, bool enabled)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ring = enabled ? QColor(0x19, 0x8E, 0xCA) : QColor(0xA8, 0xA8, 0xA8);
    const QColor face = enabled ? QColor(Qt::white) : QColor(0xE4, 0xE4, 0xE4);
    p.setPen(QPen(ring, 2));
    p.setBrush(face);
    p.drawEllipse(QRectF(2, 2, 16, 16));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0F, 0x26, 0x6D));
        p.drawEllipse(QRectF(6, 6, 8, 8));
    }
    return image;
}

// Windows icon with PNG-compressed entries, largest first.
bool writeIcon(const QString &path)
{
    const int sizes[] = {64, 48, 32, 16};
    QList<QByteArray> pngs;
    for (int size : sizes) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage logo = drawLogo();
        // The width decides the fit: size 16 gives 16 x 12, drawn 2 pixels down, and size 64 gives
        // 64 x 48, drawn 8 down.
        const QImage scaled
            = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        pngs << png;
    }
    QByteArray out;
    // Low byte first, as the icon format wants: 0x1234 is written as 34 12. put32 sends its low
    // half first for the same reason.
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    put16(0);
    put16(1);
    put16(quint16(pngs.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: with four images
    // the first offset is 6 + 64 = 70.
    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (int i = 0; i < pngs.size(); ++i) {
        const int size = sizes[i];
        // Width and height have one byte each, so 256 does not fit and is stored as 0.
        out.append(char(size == 256 ? 0 : size)).append(char(size == 256 ? 0 : size));
        out.append(char(0)).append(char(0));
        put16(1);
        put16(32);
        put32(quint32(pngs[i].size()));
        put32(offset);
        // The next image begins where this one ends, so the loop below must append the data in
        // this order and without padding.
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        out.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// The desktop's menu icon in the hicolor theme's sizes: <root>/<N>x<N>/apps/tarsel-control.png.
bool writeThemeIcons(const QString &root)
{
    bool ok = true;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        const QImage logo = drawLogo(size / 64.0);
        p.drawImage((size - logo.width()) / 2, (size - logo.height()) / 2, logo);
        p.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        // `&=` evaluates its right side even after a failure, so one size that cannot be saved
        // does not stop the others, yet the result stays false.
        ok &= QDir().mkpath(folder);
        ok &= icon.save(folder + QStringLiteral("/tarsel-control.png"));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString root
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/img");
    QDir().mkpath(root + QStringLiteral("/radio"));
    bool ok = drawLogo().save(root + QStringLiteral("/logo.png"));
    ok &= drawRadio(true, true).save(root + QStringLiteral("/radio/checked.png"));
    ok &= drawRadio(false, true).save(root + QStringLiteral("/radio/unchecked.png"));
    ok &= drawRadio(false, false).save(root + QStringLiteral("/radio/disabled.png"));
    // `..` puts the icon beside `root`, not in it: resources/app.ico by default.
    ok &= writeIcon(root + QStringLiteral("/../app.ico"));
    ok &= writeThemeIcons(root + QStringLiteral("/../icons/hicolor"));
    return ok ? 0 : 1;
}
