/*
 * Follows the satellite for the live window, from the archive's elements and station.ini. Reload
 * rebuilds the OrbitSky, a 30-second timer redraws the next-pass label from it, and PlaceAt hands
 * out a lookup over the same sky. The watch is parented to the window, and its label is a child of
 * the window. The elements window it opens feeds back into Reload when sets change.
 */
#include "ui/orbit_watch.h"

#include "sky/pass_status.h"
#include "ui/orbit_elements_window.h"

namespace zarvo {
namespace {

// The status says minutes: twice a minute keeps it on time.
constexpr int kTickMs = 30'000;
// Far enough ahead for the next pass of any low orbit.
constexpr std::chrono::hours kLookAhead{36};

}  // namespace

OrbitWatch::OrbitWatch(const CommandSeams& seams, QWidget* window)
    : QObject(window), seams_(seams), window_(window), label_(new QLabel(window)) {
  label_->setObjectName(QStringLiteral("NextPass"));
  label_->setAccessibleName(QStringLiteral("Next pass"));
  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, &OrbitWatch::ShowPassStatus);
  tick_.start();
  Reload();
}

void OrbitWatch::Reload() {
  sky_ = QuietOrbitSky(seams_.archive_path(), seams_.station_settings_path());
  // Label first, then Changed, so listeners see the new sky and the updated status together.
  ShowPassStatus();
  emit Changed();
}

SatellitePlaceAt OrbitWatch::PlaceAt() {
  // Without elements the returned function is empty, so callers can test it before use.
  if (!sky_) return {};
  return [this](UtcSeconds time) -> std::optional<SatellitePlace> {
    // Checks sky_ and coverage on every call, returning nothing for times the elements do not
    // cover.
    if (!sky_ || !sky_->Covers(time)) return std::nullopt;
    return sky_->PlaceAt(time);
  };
}

void OrbitWatch::ShowPassStatus() {
  std::string text;
  if (sky_) {
    const UtcSeconds now = std::chrono::floor<std::chrono::seconds>(seams_.now());
    // From a pass's length back, so that one under way is found whole.
    const std::vector<PredictedPass> passes =
        sky_->PredictedPasses(now - std::chrono::hours{1}, now + kLookAhead);
    const SatelliteStateResult state = sky_->StateAt(now);
    // The passes found and the elevation at this moment together give the text; with no sky the
    // text stays empty.
    text = PassStatusText(passes, now, state.state.look.elevation_deg);
  }
  const QString shown = QString::fromStdString(text);
  // Nothing is redrawn or signalled when the text is unchanged and the label is already hidden
  // exactly when the text is empty. A tick that changes nothing therefore emits no StatusChanged.
  if (shown == label_->text() && label_->isHidden() == shown.isEmpty()) return;
  label_->setText(shown);
  label_->setAccessibleDescription(shown);
  label_->setVisible(!shown.isEmpty());
  emit StatusChanged();
}

void OrbitWatch::ShowElementsWindow() {
  // The QPointer becomes null once a closed window deletes itself, so the next call builds a new
  // one. ElementsChanged is connected once per window.
  if (!elements_window_) {
    elements_window_ = new OrbitElementsWindow(seams_, window_);
    elements_window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(elements_window_, &OrbitElementsWindow::ElementsChanged, this, &OrbitWatch::Reload);
  }
  elements_window_->show();
  elements_window_->raise();
  elements_window_->activateWindow();
}

}  // namespace zarvo
