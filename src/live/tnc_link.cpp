#include "live/tnc_link.h"

#include <algorithm>

namespace zarvo {

TncLink::TncLink(RetryPauses pauses, QObject* parent)
    : QObject(parent), pauses_(pauses), next_pause_(pauses.first) {
  retry_timer_.setSingleShot(true);
  connect(&retry_timer_, &QTimer::timeout, this, &TncLink::Open);
}

TncLink::~TncLink() = default;

void TncLink::Start() {
  if (state_ != LinkState::kStopped) return;
  next_pause_ = pauses_.first;
  SetState(LinkState::kConnecting, QStringLiteral("connecting to %1").arg(Peer()));
  Open();
}

void TncLink::Stop() {
  if (state_ == LinkState::kStopped) return;
  const bool was_connected = state_ == LinkState::kConnected;
  // Stopped first: closing may report the end of the connection once more.
  SetState(LinkState::kStopped, QStringLiteral("stopped listening to %1").arg(Peer()));
  retry_timer_.stop();
  Close();
  if (was_connected) emit Lost();
}

void TncLink::Opened() {
  next_pause_ = pauses_.first;
  SetState(LinkState::kConnected, QStringLiteral("connected to %1").arg(Peer()));
}

void TncLink::Failed(const QString& reason) {
  // A running retry pause means this failure has been handled already:
  // closing a connection may report its end a second time.
  if (state_ == LinkState::kStopped || retry_timer_.isActive()) return;
  const bool was_connected = state_ == LinkState::kConnected;
  retry_timer_.start(next_pause_);
  next_pause_ = std::min(next_pause_ * 2, pauses_.last);
  Close();
  if (was_connected) emit Lost();
  SetState(LinkState::kRetrying,
           QStringLiteral("%1 %2: %3; retrying")
               .arg(was_connected ? QStringLiteral("lost") : QStringLiteral("cannot connect to"),
                    Peer(), reason));
}

void TncLink::SetState(LinkState state, const QString& note) {
  if (state == state_) return;
  state_ = state;
  emit StateChanged(state, note);
}

}  // namespace zarvo
