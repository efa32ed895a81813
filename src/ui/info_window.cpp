/*
 * Builds the fixed-size about window and fills it. The constructor places each label at a twips
 * rectangle turned into pixels, paints the satellite picture into a pixmap for one of them, and
 * calls Load last, because Load writes into the version and disclaimer labels it has just made.
 * The window deletes itself when closed, and ShowInfoWindow hands the caller's QPointer to
 * ShowTheOneWindow, so each "Info" after a close builds the whole window again.
 */
#include "ui/info_window.h"

#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "ui/caption_frame.h"
#include "ui/twips.h"
#include "ui/window_placement.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

constexpr char kVersion[] = ZARVO_VERSION;
// Load parses this with Qt::ISODate; a string not in that form gives an invalid QDate, and the
// date in brackets then comes out empty.
constexpr char kReleaseDate[] = ZARVO_RELEASE_DATE;  // YYYY-MM-DD

constexpr char kDisclaimer[] =
    "THIS PROGRAM IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EITHER EXPRESSED OR "
    "IMPLIED, AND WITHOUT ANY PROMISE THAT IT IS FIT FOR A PURPOSE OR THAT THE VALUES IT SHOWS "
    "ARE CORRECT. THE AUTHORS SHALL NOT BE LIABLE FOR ANY DAMAGES, DIRECT OR INDIRECT, THAT "
    "ARISE FROM USING THIS PROGRAM, FROM BEING UNABLE TO USE IT OR FROM ANY DECISION BASED ON "
    "WHAT IT SHOWS. THE WHOLE RISK OF USING IT LIES WITH YOU.";

// The window's fixed size comes from this rectangle; the others are placed inside it, kPicture
// reaching from 4320 to 8820 of its 8865 twips of width.
constexpr TwipsRect kClient{0, 0, 8865, 4245};
constexpr TwipsRect kTitle{120, 120, 3975, 375};
constexpr TwipsRect kVersionBox{120, 1440, 3375, 615};
constexpr TwipsRect kVersionLabel{120, 240, 3135, 255};  // within the version box
constexpr TwipsRect kPicture{4320, 0, 4500, 2580};
constexpr TwipsRect kDisclaimerLabel{120, 2880, 8535, 1215};

// `font`, made smaller until `text` fits `width`: the stand-ins for
// MS Sans Serif run wider than it.
QFont FittedFont(QFont font, const QString& text, int width) {
  // Each pass takes half a point off until the text fits or the size reaches 6, so a 13.5 pt font
  // takes at most 15 steps and may still be too wide at the end.
  constexpr double kSmallest = 6;
  while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > kSmallest) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  return font;
}

// A small satellite with two solar wings and a whip antenna, over the night
// side of the earth; drawn at the screen's pixel ratio, so it stays sharp when
// the desktop is scaled.
QPixmap SatellitePicture(QSize size, qreal pixel_ratio) {
  // The pixmap holds size times the ratio in device pixels, while the painter works in logical
  // units: a 300 by 172 label at ratio 2 gets 600 by 344 pixels but is drawn in 300 by 172
  // coordinates.
  QPixmap picture(size * pixel_ratio);
  picture.setDevicePixelRatio(pixel_ratio);
  const double w = size.width();
  const double h = size.height();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(6, 10, 32));
  sky.setColorAt(1, QColor(18, 34, 78));
  painter.fillRect(QRect(QPoint(), size), sky);

  // Stars from a fixed sequence, so the picture is the same every time.
  unsigned seed = 7;
  // Each call moves the seed on and keeps its upper bits modulo `range`, giving 0 to range - 1.
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
  };
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 60; ++i) {
    // next(106) gives 0 to 105, so each star is 150 to 255 bright, always with full blue.
    const int brightness = 150 + next(106);
    painter.setBrush(QColor(brightness, brightness, 255));
    // About one star in four, those whose draw is 0, is drawn larger.
    const double radius = next(4) == 0 ? 1.2 : 0.7;
    painter.drawEllipse(QPointF(next(size.width()), next(size.height())), radius, radius);
  }

  // With its centre 2.6 heights down and a radius of 2 heights, the circle rises only to 0.6 of
  // the height, so just its top arc shows; the last stops, from 0.9 to 1.0, give it a lighter rim.
  QRadialGradient earth(w * 0.3, h * 2.6, h * 2.0);
  earth.setColorAt(0.0, QColor(40, 90, 160));
  earth.setColorAt(0.9, QColor(20, 60, 130));
  earth.setColorAt(1.0, QColor(110, 170, 230));
  painter.setBrush(earth);
  painter.drawEllipse(QPointF(w * 0.3, h * 2.6), h * 2.0, h * 2.0);

  // Everything from here on is drawn around the satellite's centre at half the width and 0.4 of
  // the height, tilted 12 degrees.
  painter.translate(w * 0.5, h * 0.4);
  painter.rotate(-12);

  // Wings: dark cells in a light frame, on struts from the body.
  const QSizeF wing(w * 0.26, h * 0.2);
  painter.setPen(QPen(QColor(170, 170, 180), 1.5));
  // The strut ends at 0.11 of the width on each side, where each wing's inner edge begins.
  painter.drawLine(QPointF(-w * 0.11, 0), QPointF(w * 0.11, 0));
  for (double side : {-1.0, 1.0}) {
    const double inner = w * 0.11;
    // The left wing ends at the strut's left end and the right one begins at its right end.
    const QRectF panel(side < 0 ? -inner - wing.width() : inner, -wing.height() / 2, wing.width(),
                       wing.height());
    painter.setBrush(QColor(25, 45, 110));
    painter.setPen(QPen(QColor(190, 190, 200), 1.2));
    painter.drawRect(panel);
    painter.setPen(QPen(QColor(90, 120, 190), 0.8));
    // Three upright lines and the middle line below split each wing into four columns and two
    // rows, eight cells.
    for (int column = 1; column < 4; ++column) {
      const double x = panel.left() + panel.width() * column / 4;
      painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    }
    painter.drawLine(QPointF(panel.left(), 0), QPointF(panel.right(), 0));
  }

  // Antenna, then the body on top of its foot.
  const double body = h * 0.22;
  painter.setPen(QPen(QColor(210, 210, 210), 1.2));
  painter.drawLine(QPointF(0, -body / 2), QPointF(w * 0.04, -h * 0.36));
  painter.setBrush(QColor(230, 80, 60));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(w * 0.04, -h * 0.36), 2.5, 2.5);

  // The gradient runs across the body from its left edge to its right.
  QLinearGradient foil(-body / 2, 0, body / 2, 0);
  foil.setColorAt(0, QColor(200, 160, 60));
  foil.setColorAt(1, QColor(140, 100, 30));
  painter.setBrush(foil);
  painter.setPen(QPen(QColor(90, 70, 30), 1));
  // The body comes after the struts and the antenna, so it covers their inner ends.
  painter.drawRect(QRectF(-body / 2, -body / 2, body, body));
  painter.setBrush(QColor(60, 60, 70));
  painter.drawEllipse(QPointF(0, 0), body * 0.18, body * 0.18);
  return picture;
}

}  // namespace

// The custom hints keep only the title and the close button, so the window has no minimise or
// maximise buttons.
InfoWindow::InfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("Info");
  setAccessibleName("Info");
  setWindowTitle("Info");
  setAttribute(Qt::WA_DeleteOnClose);
  // The size is fixed before any child is placed, and the children's positions come from the same
  // twips scale.
  setFixedSize(kClient.ToPixels().size());
  // Texts without a font of their own, the version line among them, use the window's.
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25));

  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // The white palette shows only because the background is filled automatically.
  setAutoFillBackground(true);

  auto* title = new QLabel("ZARVO FM Telemetry Decoder", this);
  title->setObjectName("Label1");
  title->setAccessibleName("Program name");
  title->setGeometry(kTitle.ToPixels());
  // The label's width comes from the geometry set just above, so the font is fitted after
  // setGeometry.
  title->setFont(
      FittedFont(WindowFont(QStringLiteral("MS Sans Serif"), 13.5), title->text(), title->width()));

  auto* version_box = new CaptionFrame(QString(), this);
  SetBackground(*version_box, Qt::white);
  version_box->setObjectName("Frame1");
  version_box->setAccessibleName("Version box");
  version_box->setGeometry(kVersionBox.ToPixels());

  // A child of the version box, so kVersionLabel is measured from the box's corner, not the
  // window's.
  version_ = new QLabel(version_box);
  version_->setObjectName("Label2");
  version_->setAccessibleName("Version");
  version_->setAlignment(Qt::AlignCenter);
  version_->setGeometry(kVersionLabel.ToPixels());

  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setAccessibleName("Picture of a satellite");
  picture->setGeometry(kPicture.ToPixels());
  // The label's size and pixel ratio are read after its geometry is set, so the picture matches
  // the rectangle it fills.
  picture->setPixmap(SatellitePicture(picture->size(), picture->devicePixelRatioF()));

  disclaimer_ = new QLabel(this);
  disclaimer_->setObjectName("Label11");
  disclaimer_->setAccessibleName("Disclaimer");
  disclaimer_->setFont(WindowFont(QStringLiteral("Arial"), 8.25));
  disclaimer_->setWordWrap(true);
  disclaimer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette grey = disclaimer_->palette();
  grey.setColor(QPalette::WindowText, kGreyText);
  disclaimer_->setPalette(grey);
  disclaimer_->setGeometry(kDisclaimerLabel.ToPixels());

  Load();
}

// Runs each time the window is created, as choosing "Info" after a close
// creates it anew.
void InfoWindow::Load() {
  // The line reads "Version", the version, four spaces and the release date in brackets, with a
  // two-digit day, the short month name and a four-digit year.
  version_->setText(QString("Version %1    (%2)")
                        .arg(kVersion, QDate::fromString(kReleaseDate, Qt::ISODate)
                                           .toString(QStringLiteral("dd MMM yyyy"))));
  disclaimer_->setText(kDisclaimer);
}

void InfoWindow::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape closes the window; with any modifier held the key goes to QWidget like
  // every other key.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

InfoWindow* ShowInfoWindow(QPointer<InfoWindow>& instance, QWidget* parent) {
  return ShowTheOneWindow(instance, parent);
}

}  // namespace zarvo
