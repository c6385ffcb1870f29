// The pictures drawn from the SVG drawings at build time: each at its own size and at twice that, the
// denser one painted where the screen has the pixels for it, and the About box's areas read back.
#include "gauges/baked_picture.h"

#include <QImage>
#include <QPainter>
#include <string>

#include <gtest/gtest.h>

#include "picture_difference.h"

namespace velmora::gauges {
namespace {

QImage Painted(const BakedPicture& picture, QSize size, qreal ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  QPainter painter(&image);
  picture.Render(painter, QRectF(QPointF(), QSizeF(size)));
  return image;
}

QImage OnBlack(const QString& file) {
  QImage image(file);
  image.setDevicePixelRatio(1.0);  // a file named @2x loads as a picture of double density
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::black);
  QPainter(&result).drawImage(0, 0, image);
  return result;
}

TEST(BakedPictureTest, PaintsTheDrawingAtItsSizeFromThePictureOfTheScreensDensity) {
  struct Case {
    const char* name;
    QSize size;
  };
  const Case cases[] = {{"lamp_img_abs_1", {45, 45}},
                        {"arrow_up", {16, 16}},
                        {"forecast_5", {48, 48}},
                        {"header_session", {16, 16}},
                        {"splash", {800, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QStringLiteral(":/assets/") + QString::fromLatin1(c.name);
    const BakedPicture picture(path);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.Size(), c.size);
    const QImage single = Painted(picture, c.size, 1.0);
    const QImage twice = Painted(picture, c.size, 2.0);
    EXPECT_LE(test::LargestDifference(single, OnBlack(path + ".png")), 1);
    EXPECT_LE(test::LargestDifference(twice, OnBlack(path + "@2x.png")), 1);
    // The denser picture is drawn, not the single one stretched.
    QImage stretched(c.size * 2, QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::black);
    {
      QPainter painter(&stretched);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRect(QPoint(), c.size * 2), OnBlack(path + ".png"));
    }
    EXPECT_GT(test::LargestDifference(twice, stretched), 8);
  }
}

TEST(BakedPictureTest, AboutAreasLieInsideThePictureAndUnknownOnesAreEmpty) {
  const BakedPicture about(QStringLiteral(":/assets/about"));
  const QRectF picture(QPointF(), QSizeF(about.Size()));
  for (const char* id : {"area_version", "area_contact", "area_web_site", "area_credit_1", "area_credit_2",
                         "area_credit_3", "area_credit_4"}) {
    SCOPED_TRACE(id);
    const QRectF area = about.Area(QString::fromLatin1(id));
    EXPECT_FALSE(area.isEmpty());
    EXPECT_TRUE(picture.contains(area));
  }
  EXPECT_TRUE(about.Area(QStringLiteral("area_nothing")).isEmpty());
  EXPECT_TRUE(BakedPicture(QStringLiteral(":/assets/splash")).Area(QStringLiteral("area_version")).isEmpty());
}

TEST(BakedPictureTest, AMissingPictureIsInvalidAndPaintsNothing) {
  const BakedPicture missing(QStringLiteral(":/assets/no_such_picture"));
  EXPECT_FALSE(missing.IsValid());
  QImage blank(10, 10, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::black);
  EXPECT_EQ(Painted(missing, QSize(10, 10), 1.0), blank);
}

}  // namespace
}  // namespace velmora::gauges
