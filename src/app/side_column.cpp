/*
 * Builds the dashboard's side column: a driver list panel and a weather panel with three captioned
 * sections (session, temperature, and wetness with forecast), all placed at fixed pixel positions.
 * Bind hands the widgets to the game's fields so that the game writes into them. The show and swap
 * methods change a panel's visibility or the order, then call Arrange, which puts the two panels
 * side by side and sizes the column to the visible ones. The column owns both image lists and
 * lends them to every trend gauge and to the forecast.
 */
#include "app/side_column.h"

#include <QFont>
#include <QLabel>
#include <QPainter>

#include "app/display_players_view.h"
#include "game/game.h"
#include "gauges/baked_picture.h"

namespace velmora::app {
namespace {

// Heights of the three weather sections, each including its header. The sections stack from the
// top in this order.
constexpr int kSessionHeight = 40;
constexpr int kTemperatureHeight = 55;
constexpr int kWetnessHeight = 70;
constexpr int kGaugeLeft = 3;
constexpr int kForecastSize = 48;

QFont Arial(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Gives a trend gauge its caption and its arrows: image 0 for down, 1 for level and 2 for up, in
// the order ImageList2 loads them. The warning limit is 0.25 and the alert limit 0.5.
template <typename Gauge>
void TrendGaugeDesign(Gauge* gauge, const QString& caption, const gauges::ImageList* arrows) {
  gauge->SetCaption(caption);
  gauge->SetImageList(arrows);
  gauge->SetImageDown(0);
  gauge->SetImageHorizontal(1);
  gauge->SetImageUp(2);
  gauge->SetLimitWarning(0.25F);
  gauge->SetLimitAlert(0.5F);
}

}  // namespace

CategoryPanel::CategoryPanel(const QString& name, const QString& caption, const QString& picture, int height,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  // Each section spans the weather panel's full width. The header takes kHeaderHeight and the body
  // the rest; the session body, for example, is 40 - kHeaderHeight high.
  resize(SideColumn::kWeatherWidth, height);
  auto* header = new QWidget(this);
  header->setGeometry(0, 0, width(), kHeaderHeight);
  auto* icon = new QLabel(header);
  icon->setPixmap(gauges::BakedPicture(picture).Pixmap());
  icon->setGeometry(2, 2, 16, 16);
  auto* title = new QLabel(caption, header);
  title->setObjectName(name + QStringLiteral("_caption"));
  title->setFont(Arial(13));
  title->setGeometry(22, 0, width() - 24, kHeaderHeight);
  body_ = new QWidget(this);
  body_->setGeometry(0, kHeaderHeight, width(), height - kHeaderHeight);
  // The gauges take their black background and white 13-pixel text from here.
  body_->setFont(Arial(13));
}

// ImageList2 holds the three trend arrows at 16 by 16 pixels, and ImageList3 holds six forecast
// pictures at 48 by 48.
SideColumn::SideColumn(QWidget* parent)
    : QWidget(parent),
      ImageList2(std::make_unique<gauges::ImageList>(
          QSize(16, 16), std::vector<QString>{QStringLiteral(":/assets/arrow_down"),
                                              QStringLiteral(":/assets/arrow_horizontal"),
                                              QStringLiteral(":/assets/arrow_up")})),
      ImageList3(std::make_unique<gauges::ImageList>(
          QSize(kForecastSize, kForecastSize),
          std::vector<QString>{QStringLiteral(":/assets/forecast_0"), QStringLiteral(":/assets/forecast_1"),
                               QStringLiteral(":/assets/forecast_2"), QStringLiteral(":/assets/forecast_3"),
                               QStringLiteral(":/assets/forecast_4"),
                               QStringLiteral(":/assets/forecast_5")})) {
  setObjectName(QStringLiteral("Panel3"));
  resize(kWidth, kHeight);

  Panel7 = new QWidget(this);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Panel7->resize(kGridWidth, kHeight);
  DisplayPlayersView = new DriverListView(Panel7);
  DisplayPlayersView->setGeometry(0, 0, kGridWidth, kHeight);

  pnl1 = new QWidget(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->resize(kWeatherWidth, kHeight);

  CategoryPanel2 = new CategoryPanel(QStringLiteral("CategoryPanel2"), QStringLiteral("Session"),
                                     QStringLiteral(":/assets/header_session"), kSessionHeight, pnl1);
  CategoryPanel2->move(0, 0);
  lbl_SessionGTR = new LabelWidget(QStringLiteral("lbl_SessionGTR"), CategoryPanel2->Body());
  // The session name is 89 pixels wide from x 3. The time runs from x 92 to 3 pixels short of the
  // right edge, since 92 + (kWeatherWidth - 95) = kWeatherWidth - 3.
  PlaceFixed(*lbl_SessionGTR, {kGaugeLeft, 0, 89, kSessionHeight - CategoryPanel::kHeaderHeight});
  lbl_TempsSession = new LabelWidget(QStringLiteral("lbl_TempsSession"), CategoryPanel2->Body());
  PlaceFixed(*lbl_TempsSession, {92, 0, kWeatherWidth - 95, kSessionHeight - CategoryPanel::kHeaderHeight});
  lbl_TempsSession->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl_TempsSession->setFont(Arial(16, true));

  CategoryPanel1 = new CategoryPanel(QStringLiteral("CategoryPanel1"), QStringLiteral("Temperature"),
                                     QStringLiteral(":/assets/header_temperature"), kTemperatureHeight, pnl1);
  // The sections stack: temperature at y 40, then wetness at 40 + 55 = 95.
  CategoryPanel1->move(0, kSessionHeight);
  VelmoraTemperatureAir =
      new gauges::TVelmoraTemperatureTrack(QStringLiteral("VelmoraTemperatureAir"), CategoryPanel1->Body());
  // Air at y 1 and track at y 18, each 16 pixels high with one pixel between them.
  VelmoraTemperatureAir->setGeometry(kGaugeLeft, 1, 194, 16);
  TrendGaugeDesign(VelmoraTemperatureAir, QStringLiteral("Air :"), ImageList2.get());
  VelmoraTemperatureAir->SetMetrique(true);
  VelmoraTemperatureTrack =
      new gauges::TVelmoraTemperatureTrack(QStringLiteral("VelmoraTemperatureTrack"), CategoryPanel1->Body());
  VelmoraTemperatureTrack->setGeometry(kGaugeLeft, 18, 194, 16);
  TrendGaugeDesign(VelmoraTemperatureTrack, QStringLiteral("Track :"), ImageList2.get());
  VelmoraTemperatureTrack->SetMetrique(false);

  grp_Humidity =
      new CategoryPanel(QStringLiteral("grp_Humidity"), QStringLiteral("Wetness    /     Forecast"),
                        QStringLiteral(":/assets/header_wetness"), kWetnessHeight, pnl1);
  grp_Humidity->move(0, kSessionHeight + kTemperatureHeight);
  // One row per wetness gauge: the member it fills, its object name, its caption and its starting
  // value.
  const struct {
    gauges::TVelmoraHumiditySector** gauge;
    const char* name;
    const char* caption;
    double value;
  } wetness[] = {{&VelmoraHumiditySector1, "VelmoraHumiditySector1", "Rainfall :", 0.55},
                 {&VelmoraHumiditySector2, "VelmoraHumiditySector2", "On Path :", 0.5},
                 {&VelmoraHumiditySector3, "VelmoraHumiditySector3", "Off Path :", 0.5}};
  int top = 1;
  for (const auto& design : wetness) {
    auto* gauge = new gauges::TVelmoraHumiditySector(QString::fromLatin1(design.name), grp_Humidity->Body());
    gauge->setGeometry(kGaugeLeft, top, 146, 16);
    TrendGaugeDesign(gauge, QString::fromLatin1(design.caption), ImageList2.get());
    gauge->SetImageMargins({3, 3, 0, 0});
    gauge->SetValue(design.value);
    *design.gauge = gauge;
    // Each gauge sits 16 pixels below the one before, so they are at y 1, 17 and 33.
    top += 16;
  }
  Panel10 = new QWidget(grp_Humidity->Body());
  Panel10->setObjectName(QStringLiteral("Panel10"));
  // The forecast square is right-aligned in the wetness body, at x = kWeatherWidth - 48.
  Panel10->setGeometry(kWeatherWidth - kForecastSize, 1, kForecastSize, kForecastSize);
  VelmoraForecast1 = new gauges::TVelmoraForecast(QStringLiteral("VelmoraForecast1"), Panel10);
  VelmoraForecast1->setGeometry(0, 0, kForecastSize, kForecastSize);
  VelmoraForecast1->SetImageList(ImageList3.get());
  for (int picture = 0; picture < gauges::ForecastGauge::kPictures; ++picture) {
    // Forecast picture number i shows image i of ImageList3.
    VelmoraForecast1->SetImage(picture, picture);
  }

  // Places the two panels for the current visibility and swap state.
  Arrange();
}

SideColumn::~SideColumn() = default;

// From here on the game writes straight into these widgets. They are children of this column and
// live as long as it does.
void SideColumn::Bind(TGame& game) {
  game.FDisplayPlayers.SetTreeView(DisplayPlayersView);
  game.FTemperatureAir.FEtiquette = VelmoraTemperatureAir;
  game.FTemperaturePiste.FEtiquette = VelmoraTemperatureTrack;
  game.FHumidityRainfall.FEtiquette = VelmoraHumiditySector1;
  game.FHumidityOnPath.FEtiquette = VelmoraHumiditySector2;
  game.FHumidityOffPath.FEtiquette = VelmoraHumiditySector3;
  game.FPrevisionMeteo.FEtiquette = VelmoraForecast1;
  game.FSession.FEtiquette = lbl_SessionGTR;
  game.FSession.FEtiquetteTemps = lbl_TempsSession;
}

void SideColumn::ShowPlayerGrid(bool shown) {
  Panel7->setVisible(shown);
  Arrange();
}

void SideColumn::ShowWeatherPanel(bool shown) {
  pnl1->setVisible(shown);
  Arrange();
}

void SideColumn::SwapWeatherPlayerGrid(bool swapped) {
  swapped_ = swapped;
  Arrange();
}

void SideColumn::Arrange() {
  // Widths are taken from the parts themselves, so the arrangement holds at any scale.
  const bool grid = !Panel7->isHidden();
  const bool weather = !pnl1->isHidden();
  const int grid_width = grid ? Panel7->width() : 0;
  const int weather_width = weather ? pnl1->width() : 0;
  // Example: a grid 300 wide and weather 200 wide, not swapped, puts weather at x 0 and the grid
  // at x 200, with the column 500 wide. Hiding the weather then moves the grid to x 0 and narrows
  // the column to 300.
  if (swapped_) {
    Panel7->move(0, 0);
    pnl1->move(grid_width, 0);
  } else {
    pnl1->move(0, 0);
    Panel7->move(weather_width, 0);
  }
  // Only the width follows the panels; the height stays as it is.
  resize(grid_width + weather_width, height());
}

}  // namespace velmora::app
