/*
 * Shows a fixed-size modal dialog painted with a baked picture, with child widgets placed over
 * rectangles named in that picture. The constructor builds a version label, an update notice, a
 * transparent button for each click area and an OK button. showEvent refreshes the version and the
 * notice on every opening, and paintEvent draws the picture beneath everything.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QFont>
#include <QPainter>

#include "platform/application_version.h"
#include "update/version_check.h"

namespace velmora::app {

const std::array<TAboutBox::ClickArea, 6> TAboutBox::kClickAreas = {{
    {"Panel1", "area_contact", "mailto:author@velmora.example"},
    {"Panel2", "area_web_site", "https://velmora.example/"},
    {"Panel3", "area_credit_1", "https://velmora.example/credits/testing"},
    {"Panel4", "area_credit_2", "https://velmora.example/credits/track-data"},
    {"Panel5", "area_credit_3", "https://velmora.example/credits/translation"},
    {"Panel6", "area_credit_4", "https://velmora.example/credits/artwork"},
}};

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      picture_(QStringLiteral(":/assets/about")) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(800, 600);
  setModal(true);

  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(picture_.Area(QStringLiteral("area_version")).toRect());
  Label2->setAlignment(Qt::AlignCenter);
  Label2->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(27);
  font.setBold(true);
  Label2->setFont(font);

  // Under the version: the racer who wonders why no update is ever offered finds the answer here.
  UpdateVerification = new QLabel(update::kCannotVerifyUpdates, this);
  UpdateVerification->setObjectName(QStringLiteral("UpdateVerification"));
  // Moved down by its own height, the notice keeps the version label's size and sits directly
  // beneath it.
  UpdateVerification->setGeometry(Label2->geometry().translated(0, Label2->height()));
  UpdateVerification->setAlignment(Qt::AlignCenter);
  UpdateVerification->setWordWrap(true);
  UpdateVerification->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  QFont small_font(font);
  small_font.setPixelSize(16);
  small_font.setBold(false);
  UpdateVerification->setFont(small_font);

  for (const ClickArea& area : kClickAreas) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(area.name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // Flat, borderless and transparent, the button lets the picture show through while still
    // taking clicks. With no focus, it never draws a focus frame over the artwork.
    button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // toAlignedRect rounds outward, so a fractional area is covered whole.
    button->setGeometry(picture_.Area(QString::fromLatin1(area.element)).toAlignedRect());
    const QUrl target(QString::fromLatin1(area.target));
    // The URL is captured by value, so each button still opens its own target after the loop's
    // locals are gone.
    connect(button, &QPushButton::clicked, this, [target] { QDesktopServices::openUrl(target); });
  }

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  // Its left edge at 360 plus half of its 80-pixel width puts the button's centre at 400, the
  // middle of the 800-pixel dialog.
  OKButton->setGeometry(360, 548, 80, 32);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent* event) {
  Label2->setText(QString::fromStdString(platform::ApplicationVersion()));
  UpdateVerification->setVisible(!update::ReleasePublicKey().has_value());
  if (parentWidget() != nullptr) {
    // Subtracting this box's own centre offset from the parent frame's centre gives the top-left
    // corner that centres the box on the parent.
    move(parentWidget()->frameGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

void TAboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Child widgets paint after their parent, so the picture stays under the labels and buttons.
  picture_.Render(painter, rect());
}

}  // namespace velmora::app
