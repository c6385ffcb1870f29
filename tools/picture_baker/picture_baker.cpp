// Draws the dashboard's SVG pictures into PNG files when the program is built, with Qt's SVG renderer on
// the build machine: the Windows Qt has no SVG module, and both platforms then show the same pixels.
//
//   velmora_picture_baker OUT_DIR DRAWING.svg...
//   velmora_picture_baker --icon OUT.ico DRAWING.svg
//
// For each drawing NAME.svg it writes NAME.png at the drawing's own size and NAME@2x.png at twice that
// (for screens of double density, and widgets stretched past their design size). OUT_DIR/areas.txt lists
// the bounds of every element whose id begins with "area_", one "NAME ID X Y WIDTH HEIGHT" a line in the
// drawing's own units: the About box places its texts and click areas there. With --icon it writes a
// Windows icon file of the drawing at the sizes Windows shows a program's icon at.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstdio>
#include <iterator>

namespace {

bool Save(const QImage& image, const QString& path) {
  QSaveFile out(path);
  return out.open(QIODevice::WriteOnly) && image.save(&out, "PNG") && out.commit();
}

QImage Draw(QSvgRenderer& renderer, int scale) {
  QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  renderer.render(&painter);
  return image;
}

QImage DrawAt(QSvgRenderer& renderer, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

// An icon file whose pictures are PNG files, as Windows reads them since Vista: a directory of entries,
// then the pictures.
bool WriteIcon(QSvgRenderer& renderer, const QString& path) {
  const int sizes[] = {16, 24, 32, 48, 64, 256};
  constexpr int kCount = static_cast<int>(std::size(sizes));
  QByteArray pictures[kCount];
  for (int i = 0; i < kCount; ++i) {
    QBuffer buffer(&pictures[i]);
    buffer.open(QIODevice::WriteOnly);
    if (!DrawAt(renderer, sizes[i]).save(&buffer, "PNG")) {
      return false;
    }
  }
  QByteArray file;
  const auto word = [&file](quint16 value) { file.append(reinterpret_cast<const char*>(&value), 2); };
  const auto dword = [&file](quint32 value) { file.append(reinterpret_cast<const char*>(&value), 4); };
  word(qToLittleEndian<quint16>(0));
  word(qToLittleEndian<quint16>(1));  // an icon, not a cursor
  word(qToLittleEndian<quint16>(kCount));
  quint32 offset = 6 + 16 * kCount;
  for (int i = 0; i < kCount; ++i) {
    file.append(static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]));  // 0 stands for 256
    file.append(static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]));
    file.append('\0');  // no palette
    file.append('\0');
    word(qToLittleEndian<quint16>(1));   // planes
    word(qToLittleEndian<quint16>(32));  // bits per pixel
    dword(qToLittleEndian<quint32>(static_cast<quint32>(pictures[i].size())));
    dword(qToLittleEndian<quint32>(offset));
    offset += static_cast<quint32>(pictures[i].size());
  }
  for (const QByteArray& picture : pictures) {
    file.append(picture);
  }
  QSaveFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.commit();
}

QStringList AreaIds(const QString& path) {
  QStringList ids;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ids;
  }
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      const QString id = xml.attributes().value(QStringLiteral("id")).toString();
      if (id.startsWith(QStringLiteral("area_"))) {
        ids << id;
      }
    }
  }
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velmora_picture_baker OUT_DIR DRAWING.svg...\n");
    return 2;
  }
  // Texts in the drawings need fonts, and fonts a GUI application; no display is needed for that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc == 4 && qstrcmp(argv[1], "--icon") == 0) {
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[3]));
    if (!renderer.isValid() || !WriteIcon(renderer, QString::fromLocal8Bit(argv[2]))) {
      std::fprintf(stderr, "velmora_picture_baker: cannot write the icon %s of %s\n", argv[2], argv[3]);
      return 1;
    }
    return 0;
  }
  const QString out_dir = QString::fromLocal8Bit(argv[1]);
  QString areas;
  QTextStream area_lines(&areas);
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QString name = QFileInfo(path).completeBaseName();
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
      std::fprintf(stderr, "velmora_picture_baker: cannot draw %s\n", argv[i]);
      return 1;
    }
    for (const int scale : {1, 2}) {
      const QString file = out_dir + u'/' + name + (scale == 1 ? QString() : QStringLiteral("@2x")) + ".png";
      if (!Save(Draw(renderer, scale), file)) {
        std::fprintf(stderr, "velmora_picture_baker: cannot write %s\n", qPrintable(file));
        return 1;
      }
    }
    for (const QString& id : AreaIds(path)) {
      const QRectF bounds = renderer.boundsOnElement(id);
      area_lines << name << ' ' << id << ' ' << bounds.x() << ' ' << bounds.y() << ' ' << bounds.width()
                 << ' ' << bounds.height() << '\n';
    }
  }
  area_lines.flush();
  QSaveFile out(out_dir + QStringLiteral("/areas.txt"));
  if (!out.open(QIODevice::WriteOnly) || out.write(areas.toUtf8()) < 0 || !out.commit()) {
    std::fprintf(stderr, "velmora_picture_baker: cannot write %s/areas.txt\n", argv[1]);
    return 1;
  }
  return 0;
}
