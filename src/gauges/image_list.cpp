/*
 * Builds one renderer per drawing up front, with a parallel vector of cached pixmaps; Draw renders
 * a slot on first use at the painter's device pixel ratio (1.0 when the painter has no device) and
 * then repaints from that cache.
 */
#include "gauges/image_list.h"

#include <QPainter>

namespace velmora::gauges {

ImageList::ImageList(QSize size, const std::vector<QString>& pictures) : size_(size) {
  for (const QString& picture : pictures) {
    renderers_.push_back(std::make_unique<BakedPicture>(picture));
  }
  rendered_.resize(renderers_.size());
}

ImageList::~ImageList() = default;

void ImageList::Draw(QPainter& painter, int index, int x, int y) const {
  if (index < 0 || index >= Count()) {
    return;
  }
  const auto at = static_cast<std::size_t>(index);
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
  QPixmap& picture = rendered_[at];
  // A null slot or a changed ratio re-renders: a 100×40 size at ratio 2 gives a 200×80 pixmap that
  // still covers 100×40 logical pixels.
  if (picture.isNull() || picture.devicePixelRatio() != ratio) {
    picture = QPixmap(size_ * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter onto(&picture);
    renderers_[at]->Render(onto, QRectF(QPointF(), QSizeF(size_)));
  }
  painter.drawPixmap(x, y, picture);
}

}  // namespace velmora::gauges
