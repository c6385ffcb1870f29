/*
 * Draws a dashboard picture from its normal PNG or, when the target covers more device pixels than
 * that PNG has, from the @2x PNG, which is loaded the first time it is needed. Area looks up named
 * rectangles in a resource list that is parsed once per process and shared by every picture.
 */
#include "gauges/baked_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>

namespace velmora::gauges {
namespace {

// Every drawing's areas, read once from the list the build wrote beside the pictures.
const QHash<QString, QRectF>& Areas() {
  // Built on the first call and kept for the program's life. An unreadable file leaves the table
  // empty, so every Area is empty. Each record is six whitespace-separated fields (name, id, x, y,
  // width, height), and the first malformed record ends the reading.
  static const QHash<QString, QRectF> areas = [] {
    QHash<QString, QRectF> read;
    QFile file(QStringLiteral(":/assets/areas.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      return read;
    }
    QTextStream lines(&file);
    QString name;
    QString id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    while (!lines.atEnd()) {
      lines >> name >> id >> x >> y >> width >> height;
      if (lines.status() != QTextStream::Ok) {
        break;
      }
      read.insert(name + u'/' + id, QRectF(x, y, width, height));
      lines.skipWhiteSpace();
    }
    return read;
  }();
  return areas;
}

}  // namespace

BakedPicture::BakedPicture(const QString& path) : path_(path), single_(path + QStringLiteral(".png")) {}

void BakedPicture::Render(QPainter& painter, const QRectF& target) const {
  if (single_.isNull() || target.isEmpty()) {
    return;
  }
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // For example, a 100-pixel-wide target at device ratio 2 needs 200 device pixels; a 100-pixel
  // PNG is then too small, and the @2x one is chosen.
  const qreal scale = ratio * std::max(painter.worldTransform().m11(), painter.worldTransform().m22());
  const bool denser = target.width() * scale > single_.width() || target.height() * scale > single_.height();
  if (denser && twice_.isNull()) {
    twice_.load(path_ + QStringLiteral("@2x.png"));
  }
  const QPixmap& picture = denser && !twice_.isNull() ? twice_ : single_;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, picture, QRectF(picture.rect()));
  painter.restore();
}

QRectF BakedPicture::Area(const QString& id) const {
  // The key is the file name without its folder, then the id: ":/assets/about" with id "area_x"
  // looks up "about/area_x".
  return Areas().value(QFileInfo(path_).fileName() + u'/' + id);
}

}  // namespace velmora::gauges
