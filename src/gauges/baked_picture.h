#pragma once

#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace velmora::gauges {

// One of the dashboard's drawings, as the PNG pictures drawn from its SVG when the program was built: at
// the drawing's own size and at twice that. Painting picks the one that covers the target's device pixels
// and scales it smoothly. The larger one is read only when first painted: most screens never need it, and
// the program's start stays short.
class BakedPicture final {
 public:
  // `path` is the resource path without extension, e.g. ":/assets/about".
  explicit BakedPicture(const QString& path);

  bool IsValid() const { return !single_.isNull(); }
  // The drawing's own size in pixels.
  QSize Size() const { return single_.size(); }
  void Render(QPainter& painter, const QRectF& target) const;
  // The drawing at its own size, for labels and icons.
  const QPixmap& Pixmap() const { return single_; }
  // The bounds of the drawing's element `id` (one whose id begins with "area_"), in the drawing's own
  // units; empty when it has none.
  QRectF Area(const QString& id) const;

 private:
  QString path_;
  QPixmap single_;
  mutable QPixmap twice_;  // null until first needed
};

}  // namespace velmora::gauges
