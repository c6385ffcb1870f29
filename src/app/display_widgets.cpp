/*
 * Implements the dashboard's self-drawing widgets: a coloured text panel, a label that holds back
 * its text while hidden, a large-text label that keeps drawn pictures, a state image of up to
 * three pictures, a bar gauge, and a hover-text target. Each setter compares with the stored value
 * and asks for a repaint only when it changes, and each paint event draws from that stored state
 * alone. Texts arrive as UTF-8 through the target interfaces the classes implement.
 */
#include "app/display_widgets.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "app/utf8_text.h"

namespace velmora::app {

// A fixed size sets minimum and maximum alike, so no layout stretches the widget from its design
// size.
void PlaceFixed(QWidget& widget, const QRect& where) {
  widget.setFixedSize(where.size());
  widget.move(where.topLeft());
}

PanelWidget::PanelWidget(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  // The fill covers every pixel, so nothing underneath needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelWidget::SetText(std::string_view text) {
  // The same figure set again at each cycle returns without asking for a paint.
  if (text != text_) {
    text_ = text;
    update();
  }
}

QString PanelWidget::Text() const {
  return QString::fromStdString(text_);
}

void PanelWidget::SetColor(Rgb color) {
  if (color != color_) {
    color_ = color;
    update();
  }
}

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(color_.red, color_.green, color_.blue));
  painter.setPen(palette().color(foregroundRole()));
  characters_.Draw(painter, QRectF(rect()), font(), text_);
}

LabelWidget::LabelWidget(const QString& name, QWidget* parent) : QLabel(parent) {
  setObjectName(name);
}

void LabelWidget::SetText(std::string_view text) {
  if (text == text_) {
    return;
  }
  text_ = text;
  // While hidden the label's own text is left stale and showEvent catches up: a hidden label given
  // "A" then "B" converts only "B", when it is shown.
  shown_ = false;
  if (isVisible()) {
    ShowText();
  }
}

void LabelWidget::showEvent(QShowEvent* event) {
  if (!shown_) {
    ShowText();
  }
  QLabel::showEvent(event);
}

void LabelWidget::ShowText() {
  setText(Utf8Text(text_));
  shown_ = true;
}

LargeTextLabel::LargeTextLabel(const QString& name, QWidget* parent) : QLabel(parent) {
  setObjectName(name);
  // The gear changes often. Filled in its own background colour, the label covers its place, so that a new
  // gear draws the label alone and not also the panels it lies on.
  setAutoFillBackground(true);
}

void LargeTextLabel::SetText(std::string_view text) {
  setText(Utf8Text(text));
}

void LargeTextLabel::paintEvent(QPaintEvent*) {
  // An empty text draws no picture; the automatic background fill still covers the label.
  const QString shown = text();
  if (shown.isEmpty()) {
    return;
  }
  const qreal ratio = devicePixelRatioF();
  auto picture = pictures_.constFind(shown);
  if (picture != pictures_.constEnd() && picture->devicePixelRatio() != ratio) {
    pictures_.clear();  // moved to a screen of another density
    picture = pictures_.constEnd();
  }
  if (picture == pictures_.constEnd()) {
    // The cache is emptied whole when full, so it never holds more than kMaxPictures pictures.
    if (pictures_.size() >= kMaxPictures) {
      pictures_.clear();
    }
    // The pixmap is in device pixels: an 80 x 94 label at ratio 2 gets 160 x 188, while drawing
    // uses logical coordinates.
    QPixmap drawn(size() * ratio);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRect(QPoint(), size()), static_cast<int>(alignment()), shown);
    painter.end();
    picture = pictures_.insert(shown, drawn);
  }
  QPainter(this).drawPixmap(0, 0, *picture);
}

void LargeTextLabel::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:  // the colours of an inactive window may differ
      pictures_.clear();
      break;
    default:
      break;
  }
  QLabel::changeEvent(event);
}

void LargeTextLabel::resizeEvent(QResizeEvent* event) {
  // Each picture has the old size, so none can be reused after a resize.
  pictures_.clear();
  QLabel::resizeEvent(event);
}

StateImage::StateImage(const QString& name, std::array<QString, 3> pictures, int initial, QWidget* parent)
    : QWidget(parent), picture_(initial) {
  setObjectName(name);
  // An empty path gets no renderer; paintEvent then draws nothing for that picture.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i].isEmpty()) {
      renderers_[i] = std::make_unique<gauges::BakedPicture>(pictures[i]);
    }
  }
}

StateImage::~StateImage() = default;

void StateImage::ShowPicture(int picture) {
  if (picture != picture_) {
    picture_ = picture;
    update();
  }
}

void StateImage::paintEvent(QPaintEvent*) {
  // Picture 0, or any number outside 1..3, paints nothing, so whatever lies under the widget
  // shows.
  if (picture_ < 1 || picture_ > 3) {
    return;
  }
  const auto& renderer = renderers_[static_cast<std::size_t>(picture_ - 1)];
  if (renderer != nullptr && renderer->IsValid()) {
    QPainter painter(this);
    renderer->Render(painter, QRectF(rect()));
  }
}

BarGauge::BarGauge(const QString& name, Qt::Orientation orientation, const QColor& color, QWidget* parent)
    : QWidget(parent), orientation_(orientation), color_(color) {
  setObjectName(name);
  // Every pixel is painted, so nothing underneath needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont text_font(QStringLiteral("Arial"));
  text_font.setPixelSize(11);
  text_font.setBold(true);
  setFont(text_font);
}

void BarGauge::SetPosition(int position) {
  position_ = position;
  // Positions past the range draw as a full (or empty) bar.
  const int value = std::clamp(position, 0, 100);
  if (value != value_) {
    // The area filled before the change is taken while value_ still holds the old value.
    const QRect was = Filled(value_);
    value_ = value;
    // A pedal moves at every cycle: only the band between the two levels and the figures are drawn again.
    const QRect inside = Inside();
    const int text_height = fontMetrics().height() + 2;
    const QRect figures(inside.left(), inside.top() + (inside.height() - text_height) / 2, inside.width(),
                        text_height);
    // The XOR of the old and new filled areas is the band that changed: from 40 to 60 on a
    // 150-wide horizontal gauge, 148 inside, the widths 59 and 88 leave columns 60 to 88 to
    // repaint.
    update(QRegion(was).xored(QRegion(Filled(value_))) + (figures & inside));
  }
}

QRect BarGauge::Inside() const {
  return rect().adjusted(1, 1, -1, -1);
}

QRect BarGauge::Filled(int value) const {
  const QRect inside = Inside();
  QRect filled = inside;
  if (orientation_ == Qt::Horizontal) {
    // Integer division rounds down: 148 * 33 / 100 gives 48.
    filled.setWidth(inside.width() * value / 100);
  } else {
    // A vertical bar grows from the bottom: a 158-high gauge has 156 inside, so 50 puts the top 78
    // rows above the inside bottom edge.
    filled.setTop(inside.bottom() + 1 - inside.height() * value / 100);
  }
  return filled;
}

QString BarGauge::Text() const {
  return orientation_ == Qt::Horizontal ? QStringLiteral("%1%").arg(value_) : QString::number(value_);
}

void BarGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect();
  const QRect inside = Inside();
  const QRect filled = Filled(value_);
  QRect empty = inside;
  if (orientation_ == Qt::Horizontal) {
    // The empty part is the rest of the inside beyond the filled part, so the two fills cover
    // every inside pixel once.
    empty.setLeft(filled.right() + 1);
  } else {
    empty.setBottom(filled.top() - 1);
  }
  painter.fillRect(empty, QColor(0x20, 0x20, 0x20));
  painter.fillRect(filled, color_);
  // The frame as four fills: a stroked rectangle goes through the painter's outline machinery.
  const QColor edge(0x60, 0x60, 0x60);
  painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), edge);
  painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), edge);
  painter.fillRect(QRect(frame.left(), frame.top() + 1, 1, frame.height() - 2), edge);
  painter.fillRect(QRect(frame.right(), frame.top() + 1, 1, frame.height() - 2), edge);
  painter.setPen(Qt::white);
  characters_.Draw(painter, QRectF(inside), font(), Text());
}

void ToolTipTarget::SetText(std::string_view text) {
  // The text is converted once and the same tip is given to every widget.
  const QString tip = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (QWidget* widget : widgets_) {
    widget->setToolTip(tip);
  }
}

}  // namespace velmora::app
