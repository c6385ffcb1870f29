/*
 * A frameless modal splash dialog painted with a baked picture. Each time it is shown, it centres
 * itself over its parent and starts a single-shot timer that accepts it after kShowMs.
 */
#include "app/splash_window.h"

#include <QPainter>

namespace velmora::app {

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture_(QStringLiteral(":/assets/splash")) {
  setObjectName(QStringLiteral("Form3"));
  setFixedSize(800, 600);
  setModal(true);
  Timer1.setSingleShot(true);
  Timer1.setInterval(kShowMs);
  connect(&Timer1, &QTimer::timeout, this, &QDialog::accept);
}

void TForm3::showEvent(QShowEvent* event) {
  if (parentWidget() != nullptr) {
    // Centres on the parent's frame geometry, with the title bar included.
    move(parentWidget()->frameGeometry().center() - rect().center());
  }
  Timer1.start();
  QDialog::showEvent(event);
}

void TForm3::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  picture_.Render(painter, rect());
}

}  // namespace velmora::app
